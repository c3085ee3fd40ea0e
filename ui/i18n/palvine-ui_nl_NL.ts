<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="nl_NL" sourcelanguage="en_US">
<context>
    <name>AboutScreenForm</name>
    <message>
        <source>About</source>
        <translation>Over</translation>
    </message>
    <message>
        <source>Back</source>
        <translation>Terug</translation>
    </message>
    <message>
        <source>EULA</source>
        <translation>Licentieovereenkomst</translation>
    </message>
    <message>
        <source>Privacy Policy</source>
        <translation>Privacybeleid</translation>
    </message>
    <message>
        <source>Version %1</source>
        <translation>Versie %1</translation>
    </message>
    <message>
        <source>All rights reserved.
Copyright © 2025 Morvantine</source>
        <translation>Alle rechten voorbehouden.
Copyright © 2025 Morvantine</translation>
    </message>
</context>
<context>
    <name>ConfirmationForm</name>
    <message>
        <source>Cancel</source>
        <translation>Annuleren</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Verwijderen</translation>
    </message>
    <message>
        <source>Delete Profile?</source>
        <translation>Profiel verwijderen?</translation>
    </message>
</context>
<context>
    <name>ConfirmationForm2</name>
    <message>
        <source>Cancel</source>
        <translation>Annuleren</translation>
    </message>
</context>
<context>
    <name>InitialScreenForm</name>
    <message>
        <source>Don't set it up</source>
        <translation>Niet instellen</translation>
    </message>
    <message>
        <source>Network Profile</source>
        <translation>Netwerkprofiel</translation>
    </message>
    <message>
        <source>Set up network profile</source>
        <translation>Netwerkprofiel instellen</translation>
    </message>
</context>
<context>
    <name>MainWindow</name>
    <message>
        <source>%1 Logs</source>
        <translation>Logboeken van %1</translation>
    </message>
    <message>
        <source>Application Logs Attached</source>
        <translation>Toepassingslogboeken bijgevoegd</translation>
    </message>
    <message>
        <source>Error occurred in an attempt to send.\nDo you want to save logs as zip to send later ?</source>
        <translation>Er is een fout opgetreden bij het verzenden.\nWilt u de logboeken als zip-bestand opslaan om ze later te verzenden?</translation>
    </message>
    <message>
        <source>The logs could not be saved to %1.</source>
        <translation>De logboeken konden niet worden opgeslagen in %1.</translation>
    </message>
    <message>
        <source>The list of network profiles has changed. Please try again.</source>
        <translation>De lijst met netwerkprofielen is gewijzigd. Probeer het opnieuw.</translation>
    </message>
    <message>
        <source>Unable to delete the network profile. Please try again later.</source>
        <translation>Het netwerkprofiel kan niet worden verwijderd. Probeer het later opnieuw.</translation>
    </message>
</context>
<context>
    <name>NoProfilesForm</name>
    <message>
        <source>Contact your Administrator for provisioning link</source>
        <translation>Neem contact op met uw beheerder voor een inrichtingslink</translation>
    </message>
    <message>
        <source>No network profiles configured</source>
        <translation>Geen netwerkprofielen geconfigureerd</translation>
    </message>
</context>
<context>
    <name>ProcessingScreenForm</name>
    <message>
        <source>Cancel</source>
        <translation>Annuleren</translation>
    </message>
    <message>
        <source>Retry</source>
        <translation>Opnieuw proberen</translation>
    </message>
</context>
<context>
    <name>ProfileItemForm</name>
    <message>
        <source>Delete</source>
        <translation>Verwijderen</translation>
    </message>
    <message>
        <source>Expires on %1</source>
        <translation>Verloopt op %1</translation>
    </message>
    <message>
        <source>Last updated: %1</source>
        <translation>Laatst bijgewerkt: %1</translation>
    </message>
    <message>
        <source>Last updated: %1 days ago</source>
        <translation>Laatst bijgewerkt: %1 dagen geleden</translation>
    </message>
    <message>
        <source>Last updated: %1 weeks ago</source>
        <translation>Laatst bijgewerkt: %1 weken geleden</translation>
    </message>
    <message>
        <source>Last updated: 1 week ago</source>
        <translation>Laatst bijgewerkt: 1 week geleden</translation>
    </message>
    <message>
        <source>Last updated: today</source>
        <translation>Laatst bijgewerkt: vandaag</translation>
    </message>
    <message>
        <source>Last updated: yesterday</source>
        <translation>Laatst bijgewerkt: gisteren</translation>
    </message>
    <message>
        <source>Refresh</source>
        <translation>Vernieuwen</translation>
    </message>
    <message>
        <source>Refresh?</source>
        <translation>Vernieuwen?</translation>
    </message>
</context>
<context>
    <name>ProfileScreenForm</name>
    <message>
        <source>About</source>
        <translation>Over</translation>
    </message>
    <message>
        <source>Network Profiles</source>
        <translation>Netwerkprofielen</translation>
    </message>
    <message>
        <source>Send Logs</source>
        <translation>Logboeken verzenden</translation>
    </message>
</context>
<context>
    <name>ProgressAreaFailedForm</name>
    <message>
        <source>Attention!</source>
        <translation>Let op!</translation>
    </message>
    <message>
        <source>Click Retry to set up the network profile</source>
        <translation>Klik op Opnieuw proberen om het profiel in te stellen</translation>
    </message>
    <message>
        <source>Error encountered while connecting to server</source>
        <translation>Fout bij het verbinden met de server</translation>
    </message>
    <message>
        <source>Send Logs</source>
        <translation>Logboeken verzenden</translation>
    </message>
</context>
<context>
    <name>ProgressAreaForm</name>
    <message>
        <source>All done. You're good to go!</source>
        <translation>Klaar. U kunt aan de slag!</translation>
    </message>
    <message>
        <source>Configuring...</source>
        <translation>Configureren...</translation>
    </message>
    <message>
        <source>Connecting...</source>
        <translation>Verbinden...</translation>
    </message>
    <message>
        <source>Downloading...</source>
        <translation>Downloaden...</translation>
    </message>
    <message>
        <source>Welcome!</source>
        <translation>Welkom!</translation>
    </message>
    <message>
        <source>Your Network profile is being provisioned</source>
        <translation>Uw netwerkprofiel wordt ingericht</translation>
    </message>
</context>
<context>
    <name>SelfServiceForm</name>
    <message>
        <source>About</source>
        <translation>Over</translation>
    </message>
    <message>
        <source>Back</source>
        <translation>Terug</translation>
    </message>
    <message>
        <source>Send Logs</source>
        <translation>Logboeken verzenden</translation>
    </message>
</context>
<context>
    <name>SelfServiceItemForm</name>
    <message>
        <source>Expired</source>
        <translation>Verlopen</translation>
    </message>
</context>
<context>
    <name>StepAreaForm</name>
    <message>
        <source>Configuring profile</source>
        <translation>Profiel configureren</translation>
    </message>
    <message>
        <source>Connecting to server</source>
        <translation>Verbinden met server</translation>
    </message>
    <message>
        <source>Downloading profile</source>
        <translation>Profiel downloaden</translation>
    </message>
</context>
</TS>
