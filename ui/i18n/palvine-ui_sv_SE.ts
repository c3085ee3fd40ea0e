<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="sv_SE" sourcelanguage="en_US">
<context>
    <name>AboutScreenForm</name>
    <message>
        <source>About</source>
        <translation>Om</translation>
    </message>
    <message>
        <source>Back</source>
        <translation>Tillbaka</translation>
    </message>
    <message>
        <source>EULA</source>
        <translation>Licensavtal</translation>
    </message>
    <message>
        <source>Privacy Policy</source>
        <translation>Integritetspolicy</translation>
    </message>
    <message>
        <source>Version %1</source>
        <translation>Version %1</translation>
    </message>
    <message>
        <source>All rights reserved.
Copyright © 2025 Morvantine</source>
        <translation>Alla rättigheter förbehållna.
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
        <translation>Ta bort</translation>
    </message>
    <message>
        <source>Delete Profile?</source>
        <translation>Ta bort profilen?</translation>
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
        <translation>Konfigurera inte</translation>
    </message>
    <message>
        <source>Network Profile</source>
        <translation>Nätverksprofil</translation>
    </message>
    <message>
        <source>Set up network profile</source>
        <translation>Konfigurera nätverksprofil</translation>
    </message>
</context>
<context>
    <name>MainWindow</name>
    <message>
        <source>%1 Logs</source>
        <translation>Loggar från %1</translation>
    </message>
    <message>
        <source>Application Logs Attached</source>
        <translation>Programloggar bifogade</translation>
    </message>
    <message>
        <source>Error occurred in an attempt to send.\nDo you want to save logs as zip to send later ?</source>
        <translation>Ett fel uppstod vid sändningen.\nVill du spara loggarna som zip-fil för att skicka dem senare?</translation>
    </message>
    <message>
        <source>The logs could not be saved to %1.</source>
        <translation>Loggarna kunde inte sparas i %1.</translation>
    </message>
    <message>
        <source>The list of network profiles has changed. Please try again.</source>
        <translation>Listan över nätverksprofiler har ändrats. Försök igen.</translation>
    </message>
    <message>
        <source>Unable to delete the network profile. Please try again later.</source>
        <translation>Det gick inte att ta bort nätverksprofilen. Försök igen senare.</translation>
    </message>
</context>
<context>
    <name>NoProfilesForm</name>
    <message>
        <source>Contact your Administrator for provisioning link</source>
        <translation>Kontakta din administratör för att få en etableringslänk</translation>
    </message>
    <message>
        <source>No network profiles configured</source>
        <translation>Inga nätverksprofiler konfigurerade</translation>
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
        <translation>Försök igen</translation>
    </message>
</context>
<context>
    <name>ProfileItemForm</name>
    <message>
        <source>Delete</source>
        <translation>Ta bort</translation>
    </message>
    <message>
        <source>Expires on %1</source>
        <translation>Upphör %1</translation>
    </message>
    <message>
        <source>Last updated: %1</source>
        <translation>Senast uppdaterad: %1</translation>
    </message>
    <message>
        <source>Last updated: %1 days ago</source>
        <translation>Senast uppdaterad: för %1 dagar sedan</translation>
    </message>
    <message>
        <source>Last updated: %1 weeks ago</source>
        <translation>Senast uppdaterad: för %1 veckor sedan</translation>
    </message>
    <message>
        <source>Last updated: 1 week ago</source>
        <translation>Senast uppdaterad: för 1 vecka sedan</translation>
    </message>
    <message>
        <source>Last updated: today</source>
        <translation>Senast uppdaterad: i dag</translation>
    </message>
    <message>
        <source>Last updated: yesterday</source>
        <translation>Senast uppdaterad: i går</translation>
    </message>
    <message>
        <source>Refresh</source>
        <translation>Uppdatera</translation>
    </message>
    <message>
        <source>Refresh?</source>
        <translation>Uppdatera?</translation>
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
        <translation>Nätverksprofiler</translation>
    </message>
    <message>
        <source>Send Logs</source>
        <translation>Skicka loggar</translation>
    </message>
</context>
<context>
    <name>ProgressAreaFailedForm</name>
    <message>
        <source>Attention!</source>
        <translation>Obs!</translation>
    </message>
    <message>
        <source>Click Retry to set up the network profile</source>
        <translation>Klicka på Försök igen för att konfigurera nätverksprofilen</translation>
    </message>
    <message>
        <source>Error encountered while connecting to server</source>
        <translation>Ett fel uppstod vid anslutning till servern</translation>
    </message>
    <message>
        <source>Send Logs</source>
        <translation>Skicka loggar</translation>
    </message>
</context>
<context>
    <name>ProgressAreaForm</name>
    <message>
        <source>All done. You're good to go!</source>
        <translation>Klart. Nu är du redo!</translation>
    </message>
    <message>
        <source>Configuring...</source>
        <translation>Konfigurerar...</translation>
    </message>
    <message>
        <source>Connecting...</source>
        <translation>Ansluter...</translation>
    </message>
    <message>
        <source>Downloading...</source>
        <translation>Laddar ned...</translation>
    </message>
    <message>
        <source>Welcome!</source>
        <translation>Välkommen!</translation>
    </message>
    <message>
        <source>Your Network profile is being provisioned</source>
        <translation>Din nätverksprofil etableras</translation>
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
        <translation>Tillbaka</translation>
    </message>
    <message>
        <source>Send Logs</source>
        <translation>Skicka loggar</translation>
    </message>
</context>
<context>
    <name>SelfServiceItemForm</name>
    <message>
        <source>Expired</source>
        <translation>Utgången</translation>
    </message>
</context>
<context>
    <name>StepAreaForm</name>
    <message>
        <source>Configuring profile</source>
        <translation>Konfigurerar profil</translation>
    </message>
    <message>
        <source>Connecting to server</source>
        <translation>Ansluter till server</translation>
    </message>
    <message>
        <source>Downloading profile</source>
        <translation>Laddar ned profil</translation>
    </message>
</context>
</TS>
