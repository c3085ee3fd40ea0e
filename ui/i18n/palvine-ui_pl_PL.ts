<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="pl_PL" sourcelanguage="en_US">
<context>
    <name>AboutScreenForm</name>
    <message>
        <source>About</source>
        <translation>Informacje</translation>
    </message>
    <message>
        <source>Back</source>
        <translation>Wstecz</translation>
    </message>
    <message>
        <source>EULA</source>
        <translation>Umowa licencyjna</translation>
    </message>
    <message>
        <source>Privacy Policy</source>
        <translation>Polityka prywatności</translation>
    </message>
    <message>
        <source>Version %1</source>
        <translation>Wersja %1</translation>
    </message>
    <message>
        <source>All rights reserved.
Copyright © 2025 Morvantine</source>
        <translation>Wszelkie prawa zastrzeżone.
Copyright © 2025 Morvantine</translation>
    </message>
</context>
<context>
    <name>ConfirmationForm</name>
    <message>
        <source>Cancel</source>
        <translation>Anuluj</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Usuń</translation>
    </message>
    <message>
        <source>Delete Profile?</source>
        <translation>Usunąć profil?</translation>
    </message>
</context>
<context>
    <name>ConfirmationForm2</name>
    <message>
        <source>Cancel</source>
        <translation>Anuluj</translation>
    </message>
</context>
<context>
    <name>InitialScreenForm</name>
    <message>
        <source>Don't set it up</source>
        <translation>Nie konfiguruj</translation>
    </message>
    <message>
        <source>Network Profile</source>
        <translation>Profil sieciowy</translation>
    </message>
    <message>
        <source>Set up network profile</source>
        <translation>Skonfiguruj profil sieciowy</translation>
    </message>
</context>
<context>
    <name>MainWindow</name>
    <message>
        <source>%1 Logs</source>
        <translation>Dzienniki %1</translation>
    </message>
    <message>
        <source>Application Logs Attached</source>
        <translation>Dzienniki aplikacji w załączniku</translation>
    </message>
    <message>
        <source>Error occurred in an attempt to send.\nDo you want to save logs as zip to send later ?</source>
        <translation>Podczas wysyłania wystąpił błąd.\nCzy chcesz zapisać dzienniki jako plik zip, aby wysłać je później?</translation>
    </message>
    <message>
        <source>The logs could not be saved to %1.</source>
        <translation>Nie udało się zapisać dzienników w %1.</translation>
    </message>
    <message>
        <source>The list of network profiles has changed. Please try again.</source>
        <translation>Lista profili sieciowych uległa zmianie. Spróbuj ponownie.</translation>
    </message>
    <message>
        <source>Unable to delete the network profile. Please try again later.</source>
        <translation>Nie można usunąć profilu sieciowego. Spróbuj ponownie później.</translation>
    </message>
</context>
<context>
    <name>NoProfilesForm</name>
    <message>
        <source>Contact your Administrator for provisioning link</source>
        <translation>Skontaktuj się z administratorem, aby uzyskać link do konfiguracji</translation>
    </message>
    <message>
        <source>No network profiles configured</source>
        <translation>Brak skonfigurowanych profili sieciowych</translation>
    </message>
</context>
<context>
    <name>ProcessingScreenForm</name>
    <message>
        <source>Cancel</source>
        <translation>Anuluj</translation>
    </message>
    <message>
        <source>Retry</source>
        <translation>Ponów</translation>
    </message>
</context>
<context>
    <name>ProfileItemForm</name>
    <message>
        <source>Delete</source>
        <translation>Usuń</translation>
    </message>
    <message>
        <source>Expires on %1</source>
        <translation>Wygasa %1</translation>
    </message>
    <message>
        <source>Last updated: %1</source>
        <translation>Ostatnia aktualizacja: %1</translation>
    </message>
    <message>
        <source>Last updated: %1 days ago</source>
        <translation>Ostatnia aktualizacja: %1 dni temu</translation>
    </message>
    <message>
        <source>Last updated: %1 weeks ago</source>
        <translation>Ostatnia aktualizacja: %1 tyg. temu</translation>
    </message>
    <message>
        <source>Last updated: 1 week ago</source>
        <translation>Ostatnia aktualizacja: tydzień temu</translation>
    </message>
    <message>
        <source>Last updated: today</source>
        <translation>Ostatnia aktualizacja: dzisiaj</translation>
    </message>
    <message>
        <source>Last updated: yesterday</source>
        <translation>Ostatnia aktualizacja: wczoraj</translation>
    </message>
    <message>
        <source>Refresh</source>
        <translation>Odśwież</translation>
    </message>
    <message>
        <source>Refresh?</source>
        <translation>Odświeżyć?</translation>
    </message>
</context>
<context>
    <name>ProfileScreenForm</name>
    <message>
        <source>About</source>
        <translation>Informacje</translation>
    </message>
    <message>
        <source>Network Profiles</source>
        <translation>Profile sieciowe</translation>
    </message>
    <message>
        <source>Send Logs</source>
        <translation>Wyślij dzienniki</translation>
    </message>
</context>
<context>
    <name>ProgressAreaFailedForm</name>
    <message>
        <source>Attention!</source>
        <translation>Uwaga!</translation>
    </message>
    <message>
        <source>Click Retry to set up the network profile</source>
        <translation>Kliknij Ponów, aby skonfigurować profil sieciowy</translation>
    </message>
    <message>
        <source>Error encountered while connecting to server</source>
        <translation>Błąd podczas łączenia z serwerem</translation>
    </message>
    <message>
        <source>Send Logs</source>
        <translation>Wyślij dzienniki</translation>
    </message>
</context>
<context>
    <name>ProgressAreaForm</name>
    <message>
        <source>All done. You're good to go!</source>
        <translation>Gotowe. Wszystko działa!</translation>
    </message>
    <message>
        <source>Configuring...</source>
        <translation>Konfigurowanie...</translation>
    </message>
    <message>
        <source>Connecting...</source>
        <translation>Łączenie...</translation>
    </message>
    <message>
        <source>Downloading...</source>
        <translation>Pobieranie...</translation>
    </message>
    <message>
        <source>Welcome!</source>
        <translation>Witamy!</translation>
    </message>
    <message>
        <source>Your Network profile is being provisioned</source>
        <translation>Trwa konfigurowanie profilu sieciowego</translation>
    </message>
</context>
<context>
    <name>SelfServiceForm</name>
    <message>
        <source>About</source>
        <translation>Informacje</translation>
    </message>
    <message>
        <source>Back</source>
        <translation>Wstecz</translation>
    </message>
    <message>
        <source>Send Logs</source>
        <translation>Wyślij dzienniki</translation>
    </message>
</context>
<context>
    <name>SelfServiceItemForm</name>
    <message>
        <source>Expired</source>
        <translation>Wygasł</translation>
    </message>
</context>
<context>
    <name>StepAreaForm</name>
    <message>
        <source>Configuring profile</source>
        <translation>Konfigurowanie profilu</translation>
    </message>
    <message>
        <source>Connecting to server</source>
        <translation>Łączenie z serwerem</translation>
    </message>
    <message>
        <source>Downloading profile</source>
        <translation>Pobieranie profilu</translation>
    </message>
</context>
</TS>
