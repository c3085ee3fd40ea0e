<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE" sourcelanguage="en_US">
<context>
    <name>AboutScreenForm</name>
    <message>
        <source>About</source>
        <translation>Info</translation>
    </message>
    <message>
        <source>Back</source>
        <translation>Zurück</translation>
    </message>
    <message>
        <source>EULA</source>
        <translation>EULA</translation>
    </message>
    <message>
        <source>Privacy Policy</source>
        <translation>Datenschutzerklärung</translation>
    </message>
    <message>
        <source>Version %1</source>
        <translation>Version %1</translation>
    </message>
    <message>
        <source>All rights reserved.
Copyright © 2025 Morvantine</source>
        <translation>Alle Rechte vorbehalten.
Copyright © 2025 Morvantine</translation>
    </message>
</context>
<context>
    <name>ConfirmationForm</name>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Löschen</translation>
    </message>
    <message>
        <source>Delete Profile?</source>
        <translation>Profil löschen?</translation>
    </message>
</context>
<context>
    <name>ConfirmationForm2</name>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
</context>
<context>
    <name>InitialScreenForm</name>
    <message>
        <source>Don't set it up</source>
        <translation>Nicht einrichten</translation>
    </message>
    <message>
        <source>Network Profile</source>
        <translation>Netzwerkprofil</translation>
    </message>
    <message>
        <source>Set up network profile</source>
        <translation>Netzwerkprofil einrichten</translation>
    </message>
</context>
<context>
    <name>MainWindow</name>
    <message>
        <source>%1 Logs</source>
        <translation>Protokolle von %1</translation>
    </message>
    <message>
        <source>Application Logs Attached</source>
        <translation>Anwendungsprotokolle angehängt</translation>
    </message>
    <message>
        <source>Error occurred in an attempt to send.\nDo you want to save logs as zip to send later ?</source>
        <translation>Beim Senden ist ein Fehler aufgetreten.\nMöchten Sie die Protokolle als ZIP-Datei speichern, um sie später zu senden?</translation>
    </message>
    <message>
        <source>The logs could not be saved to %1.</source>
        <translation>Die Protokolle konnten nicht unter %1 gespeichert werden.</translation>
    </message>
    <message>
        <source>The list of network profiles has changed. Please try again.</source>
        <translation>Die Liste der Netzwerkprofile hat sich geändert. Bitte versuchen Sie es erneut.</translation>
    </message>
    <message>
        <source>Unable to delete the network profile. Please try again later.</source>
        <translation>Das Netzwerkprofil konnte nicht gelöscht werden. Bitte versuchen Sie es später erneut.</translation>
    </message>
</context>
<context>
    <name>NoProfilesForm</name>
    <message>
        <source>Contact your Administrator for provisioning link</source>
        <translation>Wenden Sie sich für einen Bereitstellungslink an Ihren Administrator</translation>
    </message>
    <message>
        <source>No network profiles configured</source>
        <translation>Keine Netzwerkprofile konfiguriert</translation>
    </message>
</context>
<context>
    <name>ProcessingScreenForm</name>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Retry</source>
        <translation>Wiederholen</translation>
    </message>
</context>
<context>
    <name>ProfileItemForm</name>
    <message>
        <source>Delete</source>
        <translation>Löschen</translation>
    </message>
    <message>
        <source>Expires on %1</source>
        <translation>Läuft ab am %1</translation>
    </message>
    <message>
        <source>Last updated: %1</source>
        <translation>Zuletzt aktualisiert: %1</translation>
    </message>
    <message>
        <source>Last updated: %1 days ago</source>
        <translation>Zuletzt aktualisiert: vor %1 Tagen</translation>
    </message>
    <message>
        <source>Last updated: %1 weeks ago</source>
        <translation>Zuletzt aktualisiert: vor %1 Wochen</translation>
    </message>
    <message>
        <source>Last updated: 1 week ago</source>
        <translation>Zuletzt aktualisiert: vor 1 Woche</translation>
    </message>
    <message>
        <source>Last updated: today</source>
        <translation>Zuletzt aktualisiert: heute</translation>
    </message>
    <message>
        <source>Last updated: yesterday</source>
        <translation>Zuletzt aktualisiert: gestern</translation>
    </message>
    <message>
        <source>Refresh</source>
        <translation>Aktualisieren</translation>
    </message>
    <message>
        <source>Refresh?</source>
        <translation>Aktualisieren?</translation>
    </message>
</context>
<context>
    <name>ProfileScreenForm</name>
    <message>
        <source>About</source>
        <translation>Info</translation>
    </message>
    <message>
        <source>Network Profiles</source>
        <translation>Netzwerkprofile</translation>
    </message>
    <message>
        <source>Send Logs</source>
        <translation>Protokolle senden</translation>
    </message>
</context>
<context>
    <name>ProgressAreaFailedForm</name>
    <message>
        <source>Attention!</source>
        <translation>Achtung!</translation>
    </message>
    <message>
        <source>Click Retry to set up the network profile</source>
        <translation>Mit „Wiederholen“ das Netzwerkprofil einrichten</translation>
    </message>
    <message>
        <source>Error encountered while connecting to server</source>
        <translation>Fehler beim Verbinden mit dem Server</translation>
    </message>
    <message>
        <source>Send Logs</source>
        <translation>Protokolle senden</translation>
    </message>
</context>
<context>
    <name>ProgressAreaForm</name>
    <message>
        <source>All done. You're good to go!</source>
        <translation>Fertig. Alles ist bereit!</translation>
    </message>
    <message>
        <source>Configuring...</source>
        <translation>Wird konfiguriert...</translation>
    </message>
    <message>
        <source>Connecting...</source>
        <translation>Verbindung wird hergestellt...</translation>
    </message>
    <message>
        <source>Downloading...</source>
        <translation>Wird heruntergeladen...</translation>
    </message>
    <message>
        <source>Welcome!</source>
        <translation>Willkommen!</translation>
    </message>
    <message>
        <source>Your Network profile is being provisioned</source>
        <translation>Ihr Netzwerkprofil wird bereitgestellt</translation>
    </message>
</context>
<context>
    <name>SelfServiceForm</name>
    <message>
        <source>About</source>
        <translation>Info</translation>
    </message>
    <message>
        <source>Back</source>
        <translation>Zurück</translation>
    </message>
    <message>
        <source>Send Logs</source>
        <translation>Protokolle senden</translation>
    </message>
</context>
<context>
    <name>SelfServiceItemForm</name>
    <message>
        <source>Expired</source>
        <translation>Abgelaufen</translation>
    </message>
</context>
<context>
    <name>StepAreaForm</name>
    <message>
        <source>Configuring profile</source>
        <translation>Profil wird konfiguriert</translation>
    </message>
    <message>
        <source>Connecting to server</source>
        <translation>Verbindung zum Server</translation>
    </message>
    <message>
        <source>Downloading profile</source>
        <translation>Profil wird heruntergeladen</translation>
    </message>
</context>
</TS>
