<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="eu_ES" sourcelanguage="en_US">
<context>
    <name>AboutScreenForm</name>
    <message>
        <source>About</source>
        <translation>Honi buruz</translation>
    </message>
    <message>
        <source>Back</source>
        <translation>Atzera</translation>
    </message>
    <message>
        <source>EULA</source>
        <translation>Lizentzia-hitzarmena</translation>
    </message>
    <message>
        <source>Privacy Policy</source>
        <translation>Pribatutasun-politika</translation>
    </message>
    <message>
        <source>Version %1</source>
        <translation>%1 bertsioa</translation>
    </message>
    <message>
        <source>All rights reserved.
Copyright © 2025 Morvantine</source>
        <translation>Eskubide guztiak erreserbatuta.
Copyright © 2025 Morvantine</translation>
    </message>
</context>
<context>
    <name>ConfirmationForm</name>
    <message>
        <source>Cancel</source>
        <translation>Utzi</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Ezabatu</translation>
    </message>
    <message>
        <source>Delete Profile?</source>
        <translation>Profila ezabatu?</translation>
    </message>
</context>
<context>
    <name>ConfirmationForm2</name>
    <message>
        <source>Cancel</source>
        <translation>Utzi</translation>
    </message>
</context>
<context>
    <name>InitialScreenForm</name>
    <message>
        <source>Don't set it up</source>
        <translation>Ez konfiguratu</translation>
    </message>
    <message>
        <source>Network Profile</source>
        <translation>Sare-profila</translation>
    </message>
    <message>
        <source>Set up network profile</source>
        <translation>Konfiguratu sare-profila</translation>
    </message>
</context>
<context>
    <name>MainWindow</name>
    <message>
        <source>%1 Logs</source>
        <translation>%1 egunkariak</translation>
    </message>
    <message>
        <source>Application Logs Attached</source>
        <translation>Aplikazioaren egunkariak erantsita</translation>
    </message>
    <message>
        <source>Error occurred in an attempt to send.\nDo you want to save logs as zip to send later ?</source>
        <translation>Errore bat gertatu da bidaltzean.\nEgunkariak zip fitxategi gisa gorde nahi dituzu geroago bidaltzeko?</translation>
    </message>
    <message>
        <source>The logs could not be saved to %1.</source>
        <translation>Ezin izan dira egunkariak %1 fitxategian gorde.</translation>
    </message>
    <message>
        <source>The list of network profiles has changed. Please try again.</source>
        <translation>Sare-profilen zerrenda aldatu egin da. Saiatu berriro.</translation>
    </message>
    <message>
        <source>Unable to delete the network profile. Please try again later.</source>
        <translation>Ezin izan da sare-profila ezabatu. Saiatu berriro geroago.</translation>
    </message>
</context>
<context>
    <name>NoProfilesForm</name>
    <message>
        <source>Contact your Administrator for provisioning link</source>
        <translation>Jarri harremanetan administratzailearekin hornikuntza-esteka lortzeko</translation>
    </message>
    <message>
        <source>No network profiles configured</source>
        <translation>Ez dago sare-profilik konfiguratuta</translation>
    </message>
</context>
<context>
    <name>ProcessingScreenForm</name>
    <message>
        <source>Cancel</source>
        <translation>Utzi</translation>
    </message>
    <message>
        <source>Retry</source>
        <translation>Saiatu berriro</translation>
    </message>
</context>
<context>
    <name>ProfileItemForm</name>
    <message>
        <source>Delete</source>
        <translation>Ezabatu</translation>
    </message>
    <message>
        <source>Expires on %1</source>
        <translation>Iraungitze-data: %1</translation>
    </message>
    <message>
        <source>Last updated: %1</source>
        <translation>Azken eguneratzea: %1</translation>
    </message>
    <message>
        <source>Last updated: %1 days ago</source>
        <translation>Azken eguneratzea: duela %1 egun</translation>
    </message>
    <message>
        <source>Last updated: %1 weeks ago</source>
        <translation>Azken eguneratzea: duela %1 aste</translation>
    </message>
    <message>
        <source>Last updated: 1 week ago</source>
        <translation>Azken eguneratzea: duela aste bat</translation>
    </message>
    <message>
        <source>Last updated: today</source>
        <translation>Azken eguneratzea: gaur</translation>
    </message>
    <message>
        <source>Last updated: yesterday</source>
        <translation>Azken eguneratzea: atzo</translation>
    </message>
    <message>
        <source>Refresh</source>
        <translation>Freskatu</translation>
    </message>
    <message>
        <source>Refresh?</source>
        <translation>Freskatu?</translation>
    </message>
</context>
<context>
    <name>ProfileScreenForm</name>
    <message>
        <source>About</source>
        <translation>Honi buruz</translation>
    </message>
    <message>
        <source>Network Profiles</source>
        <translation>Sare-profilak</translation>
    </message>
    <message>
        <source>Send Logs</source>
        <translation>Bidali egunkariak</translation>
    </message>
</context>
<context>
    <name>ProgressAreaFailedForm</name>
    <message>
        <source>Attention!</source>
        <translation>Adi!</translation>
    </message>
    <message>
        <source>Click Retry to set up the network profile</source>
        <translation>Sakatu «Saiatu berriro» sare-profila konfiguratzeko</translation>
    </message>
    <message>
        <source>Error encountered while connecting to server</source>
        <translation>Errorea zerbitzariarekin konektatzean</translation>
    </message>
    <message>
        <source>Send Logs</source>
        <translation>Bidali egunkariak</translation>
    </message>
</context>
<context>
    <name>ProgressAreaForm</name>
    <message>
        <source>All done. You're good to go!</source>
        <translation>Dena prest. Has zaitezke!</translation>
    </message>
    <message>
        <source>Configuring...</source>
        <translation>Konfiguratzen...</translation>
    </message>
    <message>
        <source>Connecting...</source>
        <translation>Konektatzen...</translation>
    </message>
    <message>
        <source>Downloading...</source>
        <translation>Deskargatzen...</translation>
    </message>
    <message>
        <source>Welcome!</source>
        <translation>Ongi etorri!</translation>
    </message>
    <message>
        <source>Your Network profile is being provisioned</source>
        <translation>Zure sare-profila hornitzen ari da</translation>
    </message>
</context>
<context>
    <name>SelfServiceForm</name>
    <message>
        <source>About</source>
        <translation>Honi buruz</translation>
    </message>
    <message>
        <source>Back</source>
        <translation>Atzera</translation>
    </message>
    <message>
        <source>Send Logs</source>
        <translation>Bidali egunkariak</translation>
    </message>
</context>
<context>
    <name>SelfServiceItemForm</name>
    <message>
        <source>Expired</source>
        <translation>Iraungita</translation>
    </message>
</context>
<context>
    <name>StepAreaForm</name>
    <message>
        <source>Configuring profile</source>
        <translation>Profila konfiguratzen</translation>
    </message>
    <message>
        <source>Connecting to server</source>
        <translation>Zerbitzarira konektatzen</translation>
    </message>
    <message>
        <source>Downloading profile</source>
        <translation>Profila deskargatzen</translation>
    </message>
</context>
</TS>
