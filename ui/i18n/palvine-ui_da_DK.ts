<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="da_DK" sourcelanguage="en_US">
<context>
    <name>AboutScreenForm</name>
    <message>
        <source>About</source>
        <translation>Om</translation>
    </message>
    <message>
        <source>Back</source>
        <translation>Tilbage</translation>
    </message>
    <message>
        <source>EULA</source>
        <translation>Licensaftale</translation>
    </message>
    <message>
        <source>Privacy Policy</source>
        <translation>Privatlivspolitik</translation>
    </message>
    <message>
        <source>Version %1</source>
        <translation>Version %1</translation>
    </message>
    <message>
        <source>All rights reserved.
Copyright © 2025 Morvantine</source>
        <translation>Alle rettigheder forbeholdes.
Copyright © 2025 Morvantine</translation>
    </message>
</context>
<context>
    <name>ConfirmationForm</name>
    <message>
        <source>Cancel</source>
        <translation>Annuller</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Slet</translation>
    </message>
    <message>
        <source>Delete Profile?</source>
        <translation>Slet profil?</translation>
    </message>
</context>
<context>
    <name>ConfirmationForm2</name>
    <message>
        <source>Cancel</source>
        <translation>Annuller</translation>
    </message>
</context>
<context>
    <name>InitialScreenForm</name>
    <message>
        <source>Don't set it up</source>
        <translation>Opsæt den ikke</translation>
    </message>
    <message>
        <source>Network Profile</source>
        <translation>Netværksprofil</translation>
    </message>
    <message>
        <source>Set up network profile</source>
        <translation>Opsæt netværksprofil</translation>
    </message>
</context>
<context>
    <name>MainWindow</name>
    <message>
        <source>%1 Logs</source>
        <translation>Logfiler fra %1</translation>
    </message>
    <message>
        <source>Application Logs Attached</source>
        <translation>Programlogfiler vedhæftet</translation>
    </message>
    <message>
        <source>Error occurred in an attempt to send.\nDo you want to save logs as zip to send later ?</source>
        <translation>Der opstod en fejl under afsendelsen.\nVil du gemme logfilerne som zip-fil for at sende dem senere?</translation>
    </message>
    <message>
        <source>The logs could not be saved to %1.</source>
        <translation>Logfilerne kunne ikke gemmes i %1.</translation>
    </message>
    <message>
        <source>The list of network profiles has changed. Please try again.</source>
        <translation>Listen over netværksprofiler er blevet ændret. Prøv igen.</translation>
    </message>
    <message>
        <source>Unable to delete the network profile. Please try again later.</source>
        <translation>Netværksprofilen kunne ikke slettes. Prøv igen senere.</translation>
    </message>
</context>
<context>
    <name>NoProfilesForm</name>
    <message>
        <source>Contact your Administrator for provisioning link</source>
        <translation>Kontakt din administrator for at få et klargøringslink</translation>
    </message>
    <message>
        <source>No network profiles configured</source>
        <translation>Ingen netværksprofiler konfigureret</translation>
    </message>
</context>
<context>
    <name>ProcessingScreenForm</name>
    <message>
        <source>Cancel</source>
        <translation>Annuller</translation>
    </message>
    <message>
        <source>Retry</source>
        <translation>Prøv igen</translation>
    </message>
</context>
<context>
    <name>ProfileItemForm</name>
    <message>
        <source>Delete</source>
        <translation>Slet</translation>
    </message>
    <message>
        <source>Expires on %1</source>
        <translation>Udløber den %1</translation>
    </message>
    <message>
        <source>Last updated: %1</source>
        <translation>Senest opdateret: %1</translation>
    </message>
    <message>
        <source>Last updated: %1 days ago</source>
        <translation>Senest opdateret: for %1 dage siden</translation>
    </message>
    <message>
        <source>Last updated: %1 weeks ago</source>
        <translation>Senest opdateret: for %1 uger siden</translation>
    </message>
    <message>
        <source>Last updated: 1 week ago</source>
        <translation>Senest opdateret: for 1 uge siden</translation>
    </message>
    <message>
        <source>Last updated: today</source>
        <translation>Senest opdateret: i dag</translation>
    </message>
    <message>
        <source>Last updated: yesterday</source>
        <translation>Senest opdateret: i går</translation>
    </message>
    <message>
        <source>Refresh</source>
        <translation>Opdater</translation>
    </message>
    <message>
        <source>Refresh?</source>
        <translation>Opdater?</translation>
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
        <translation>Netværksprofiler</translation>
    </message>
    <message>
        <source>Send Logs</source>
        <translation>Send logfiler</translation>
    </message>
</context>
<context>
    <name>ProgressAreaFailedForm</name>
    <message>
        <source>Attention!</source>
        <translation>Bemærk!</translation>
    </message>
    <message>
        <source>Click Retry to set up the network profile</source>
        <translation>Klik på Prøv igen for at opsætte netværksprofilen</translation>
    </message>
    <message>
        <source>Error encountered while connecting to server</source>
        <translation>Der opstod en fejl under forbindelsen til serveren</translation>
    </message>
    <message>
        <source>Send Logs</source>
        <translation>Send logfiler</translation>
    </message>
</context>
<context>
    <name>ProgressAreaForm</name>
    <message>
        <source>All done. You're good to go!</source>
        <translation>Færdig. Du er klar!</translation>
    </message>
    <message>
        <source>Configuring...</source>
        <translation>Konfigurerer...</translation>
    </message>
    <message>
        <source>Connecting...</source>
        <translation>Opretter forbindelse...</translation>
    </message>
    <message>
        <source>Downloading...</source>
        <translation>Downloader...</translation>
    </message>
    <message>
        <source>Welcome!</source>
        <translation>Velkommen!</translation>
    </message>
    <message>
        <source>Your Network profile is being provisioned</source>
        <translation>Din netværksprofil klargøres</translation>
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
        <translation>Tilbage</translation>
    </message>
    <message>
        <source>Send Logs</source>
        <translation>Send logfiler</translation>
    </message>
</context>
<context>
    <name>SelfServiceItemForm</name>
    <message>
        <source>Expired</source>
        <translation>Udløbet</translation>
    </message>
</context>
<context>
    <name>StepAreaForm</name>
    <message>
        <source>Configuring profile</source>
        <translation>Konfigurerer profil</translation>
    </message>
    <message>
        <source>Connecting to server</source>
        <translation>Opretter forbindelse til server</translation>
    </message>
    <message>
        <source>Downloading profile</source>
        <translation>Downloader profil</translation>
    </message>
</context>
</TS>
