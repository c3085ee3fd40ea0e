<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="nn_NO" sourcelanguage="en_US">
<context>
    <name>AboutScreenForm</name>
    <message>
        <source>About</source>
        <translation>Om</translation>
    </message>
    <message>
        <source>Back</source>
        <translation>Tilbake</translation>
    </message>
    <message>
        <source>EULA</source>
        <translation>Lisensavtale</translation>
    </message>
    <message>
        <source>Privacy Policy</source>
        <translation>Personvernerklæring</translation>
    </message>
    <message>
        <source>Version %1</source>
        <translation>Versjon %1</translation>
    </message>
    <message>
        <source>All rights reserved.
Copyright © 2025 Morvantine</source>
        <translation>Alle rettar reserverte.
Copyright © 2025 Morvantine</translation>
    </message>
</context>
<context>
    <name>ConfirmationForm</name>
    <message>
        <source>Cancel</source>
        <translation>Avbryt</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Slett</translation>
    </message>
    <message>
        <source>Delete Profile?</source>
        <translation>Slette profilen?</translation>
    </message>
</context>
<context>
    <name>ConfirmationForm2</name>
    <message>
        <source>Cancel</source>
        <translation>Avbryt</translation>
    </message>
</context>
<context>
    <name>InitialScreenForm</name>
    <message>
        <source>Don't set it up</source>
        <translation>Ikkje set opp</translation>
    </message>
    <message>
        <source>Network Profile</source>
        <translation>Nettverksprofil</translation>
    </message>
    <message>
        <source>Set up network profile</source>
        <translation>Set opp nettverksprofil</translation>
    </message>
</context>
<context>
    <name>MainWindow</name>
    <message>
        <source>%1 Logs</source>
        <translation>Loggar frå %1</translation>
    </message>
    <message>
        <source>Application Logs Attached</source>
        <translation>Programloggar ligg ved</translation>
    </message>
    <message>
        <source>Error occurred in an attempt to send.\nDo you want to save logs as zip to send later ?</source>
        <translation>Det oppstod ein feil ved sending.\nVil du lagre loggane som zip-fil for å sende dei seinare?</translation>
    </message>
    <message>
        <source>The logs could not be saved to %1.</source>
        <translation>Kunne ikkje lagra loggane i %1.</translation>
    </message>
    <message>
        <source>The list of network profiles has changed. Please try again.</source>
        <translation>Lista over nettverksprofilar er endra. Prøv igjen.</translation>
    </message>
    <message>
        <source>Unable to delete the network profile. Please try again later.</source>
        <translation>Kunne ikkje slette nettverksprofilen. Prøv igjen seinare.</translation>
    </message>
</context>
<context>
    <name>NoProfilesForm</name>
    <message>
        <source>Contact your Administrator for provisioning link</source>
        <translation>Kontakt administratoren din for å få ei klargjeringslenkje</translation>
    </message>
    <message>
        <source>No network profiles configured</source>
        <translation>Ingen nettverksprofilar er konfigurerte</translation>
    </message>
</context>
<context>
    <name>ProcessingScreenForm</name>
    <message>
        <source>Cancel</source>
        <translation>Avbryt</translation>
    </message>
    <message>
        <source>Retry</source>
        <translation>Prøv igjen</translation>
    </message>
</context>
<context>
    <name>ProfileItemForm</name>
    <message>
        <source>Delete</source>
        <translation>Slett</translation>
    </message>
    <message>
        <source>Expires on %1</source>
        <translation>Går ut %1</translation>
    </message>
    <message>
        <source>Last updated: %1</source>
        <translation>Sist oppdatert: %1</translation>
    </message>
    <message>
        <source>Last updated: %1 days ago</source>
        <translation>Sist oppdatert: for %1 dagar sidan</translation>
    </message>
    <message>
        <source>Last updated: %1 weeks ago</source>
        <translation>Sist oppdatert: for %1 veker sidan</translation>
    </message>
    <message>
        <source>Last updated: 1 week ago</source>
        <translation>Sist oppdatert: for 1 veke sidan</translation>
    </message>
    <message>
        <source>Last updated: today</source>
        <translation>Sist oppdatert: i dag</translation>
    </message>
    <message>
        <source>Last updated: yesterday</source>
        <translation>Sist oppdatert: i går</translation>
    </message>
    <message>
        <source>Refresh</source>
        <translation>Oppdater</translation>
    </message>
    <message>
        <source>Refresh?</source>
        <translation>Oppdatere?</translation>
    </message>
</context>
<context>
    <name>ProfileScreenForm</name>
    <message>
        <source>About</source>
        <translation>Om</translation>
    </message>
    <message>
        <source>Network Profiles</source>
        <translation>Nettverksprofilar</translation>
    </message>
    <message>
        <source>Send Logs</source>
        <translation>Send loggar</translation>
    </message>
</context>
<context>
    <name>ProgressAreaFailedForm</name>
    <message>
        <source>Attention!</source>
        <translation>Merk!</translation>
    </message>
    <message>
        <source>Click Retry to set up the network profile</source>
        <translation>Klikk på Prøv igjen for å setje opp nettverksprofilen</translation>
    </message>
    <message>
        <source>Error encountered while connecting to server</source>
        <translation>Feil ved tilkopling til tenaren</translation>
    </message>
    <message>
        <source>Send Logs</source>
        <translation>Send loggar</translation>
    </message>
</context>
<context>
    <name>ProgressAreaForm</name>
    <message>
        <source>All done. You're good to go!</source>
        <translation>Ferdig. Du er klar!</translation>
    </message>
    <message>
        <source>Configuring...</source>
        <translation>Konfigurerer...</translation>
    </message>
    <message>
        <source>Connecting...</source>
        <translation>Koplar til...</translation>
    </message>
    <message>
        <source>Downloading...</source>
        <translation>Lastar ned...</translation>
    </message>
    <message>
        <source>Welcome!</source>
        <translation>Velkomen!</translation>
    </message>
    <message>
        <source>Your Network profile is being provisioned</source>
        <translation>Nettverksprofilen din vert klargjord</translation>
    </message>
</context>
<context>
    <name>SelfServiceForm</name>
    <message>
        <source>About</source>
        <translation>Om</translation>
    </message>
    <message>
        <source>Back</source>
        <translation>Tilbake</translation>
    </message>
    <message>
        <source>Send Logs</source>
        <translation>Send loggar</translation>
    </message>
</context>
<context>
    <name>SelfServiceItemForm</name>
    <message>
        <source>Expired</source>
        <translation>Utgått</translation>
    </message>
</context>
<context>
    <name>StepAreaForm</name>
    <message>
        <source>Configuring profile</source>
        <translation>Konfigurerer profilen</translation>
    </message>
    <message>
        <source>Connecting to server</source>
        <translation>Koplar til tenaren</translation>
    </message>
    <message>
        <source>Downloading profile</source>
        <translation>Lastar ned profilen</translation>
    </message>
</context>
</TS>
