<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="it_IT" sourcelanguage="en_US">
<context>
    <name>AboutScreenForm</name>
    <message>
        <source>About</source>
        <translation>Informazioni</translation>
    </message>
    <message>
        <source>Back</source>
        <translation>Indietro</translation>
    </message>
    <message>
        <source>EULA</source>
        <translation>EULA</translation>
    </message>
    <message>
        <source>Privacy Policy</source>
        <translation>Informativa sulla privacy</translation>
    </message>
    <message>
        <source>Version %1</source>
        <translation>Versione %1</translation>
    </message>
    <message>
        <source>All rights reserved.
Copyright © 2025 Morvantine</source>
        <translation>Tutti i diritti riservati.
Copyright © 2025 Morvantine</translation>
    </message>
</context>
<context>
    <name>ConfirmationForm</name>
    <message>
        <source>Cancel</source>
        <translation>Annulla</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Elimina</translation>
    </message>
    <message>
        <source>Delete Profile?</source>
        <translation>Eliminare il profilo?</translation>
    </message>
</context>
<context>
    <name>ConfirmationForm2</name>
    <message>
        <source>Cancel</source>
        <translation>Annulla</translation>
    </message>
</context>
<context>
    <name>InitialScreenForm</name>
    <message>
        <source>Don't set it up</source>
        <translation>Non configurarlo</translation>
    </message>
    <message>
        <source>Network Profile</source>
        <translation>Profilo di rete</translation>
    </message>
    <message>
        <source>Set up network profile</source>
        <translation>Configura profilo di rete</translation>
    </message>
</context>
<context>
    <name>MainWindow</name>
    <message>
        <source>%1 Logs</source>
        <translation>Log di %1</translation>
    </message>
    <message>
        <source>Application Logs Attached</source>
        <translation>Log dell'applicazione allegati</translation>
    </message>
    <message>
        <source>Error occurred in an attempt to send.\nDo you want to save logs as zip to send later ?</source>
        <translation>Si è verificato un errore durante l'invio.\nVuoi salvare i log in un file zip per inviarli più tardi?</translation>
    </message>
    <message>
        <source>The logs could not be saved to %1.</source>
        <translation>Impossibile salvare i log in %1.</translation>
    </message>
    <message>
        <source>The list of network profiles has changed. Please try again.</source>
        <translation>L'elenco dei profili di rete è cambiato. Riprova.</translation>
    </message>
    <message>
        <source>Unable to delete the network profile. Please try again later.</source>
        <translation>Impossibile eliminare il profilo di rete. Riprova più tardi.</translation>
    </message>
</context>
<context>
    <name>NoProfilesForm</name>
    <message>
        <source>Contact your Administrator for provisioning link</source>
        <translation>Contatta l'amministratore per ottenere il link di provisioning</translation>
    </message>
    <message>
        <source>No network profiles configured</source>
        <translation>Nessun profilo di rete configurato</translation>
    </message>
</context>
<context>
    <name>ProcessingScreenForm</name>
    <message>
        <source>Cancel</source>
        <translation>Annulla</translation>
    </message>
    <message>
        <source>Retry</source>
        <translation>Riprova</translation>
    </message>
</context>
<context>
    <name>ProfileItemForm</name>
    <message>
        <source>Delete</source>
        <translation>Elimina</translation>
    </message>
    <message>
        <source>Expires on %1</source>
        <translation>Scade il %1</translation>
    </message>
    <message>
        <source>Last updated: %1</source>
        <translation>Ultimo aggiornamento: %1</translation>
    </message>
    <message>
        <source>Last updated: %1 days ago</source>
        <translation>Ultimo aggiornamento: %1 giorni fa</translation>
    </message>
    <message>
        <source>Last updated: %1 weeks ago</source>
        <translation>Ultimo aggiornamento: %1 settimane fa</translation>
    </message>
    <message>
        <source>Last updated: 1 week ago</source>
        <translation>Ultimo aggiornamento: 1 settimana fa</translation>
    </message>
    <message>
        <source>Last updated: today</source>
        <translation>Ultimo aggiornamento: oggi</translation>
    </message>
    <message>
        <source>Last updated: yesterday</source>
        <translation>Ultimo aggiornamento: ieri</translation>
    </message>
    <message>
        <source>Refresh</source>
        <translation>Aggiorna</translation>
    </message>
    <message>
        <source>Refresh?</source>
        <translation>Aggiornare?</translation>
    </message>
</context>
<context>
    <name>ProfileScreenForm</name>
    <message>
        <source>About</source>
        <translation>Informazioni</translation>
    </message>
    <message>
        <source>Network Profiles</source>
        <translation>Profili di rete</translation>
    </message>
    <message>
        <source>Send Logs</source>
        <translation>Invia log</translation>
    </message>
</context>
<context>
    <name>ProgressAreaFailedForm</name>
    <message>
        <source>Attention!</source>
        <translation>Attenzione!</translation>
    </message>
    <message>
        <source>Click Retry to set up the network profile</source>
        <translation>Fai clic su Riprova per configurare il profilo di rete</translation>
    </message>
    <message>
        <source>Error encountered while connecting to server</source>
        <translation>Errore durante la connessione al server</translation>
    </message>
    <message>
        <source>Send Logs</source>
        <translation>Invia log</translation>
    </message>
</context>
<context>
    <name>ProgressAreaForm</name>
    <message>
        <source>All done. You're good to go!</source>
        <translation>Fatto. Tutto pronto!</translation>
    </message>
    <message>
        <source>Configuring...</source>
        <translation>Configurazione...</translation>
    </message>
    <message>
        <source>Connecting...</source>
        <translation>Connessione...</translation>
    </message>
    <message>
        <source>Downloading...</source>
        <translation>Download...</translation>
    </message>
    <message>
        <source>Welcome!</source>
        <translation>Benvenuto!</translation>
    </message>
    <message>
        <source>Your Network profile is being provisioned</source>
        <translation>Il profilo di rete è in fase di provisioning</translation>
    </message>
</context>
<context>
    <name>SelfServiceForm</name>
    <message>
        <source>About</source>
        <translation>Informazioni</translation>
    </message>
    <message>
        <source>Back</source>
        <translation>Indietro</translation>
    </message>
    <message>
        <source>Send Logs</source>
        <translation>Invia log</translation>
    </message>
</context>
<context>
    <name>SelfServiceItemForm</name>
    <message>
        <source>Expired</source>
        <translation>Scaduto</translation>
    </message>
</context>
<context>
    <name>StepAreaForm</name>
    <message>
        <source>Configuring profile</source>
        <translation>Configurazione del profilo</translation>
    </message>
    <message>
        <source>Connecting to server</source>
        <translation>Connessione al server</translation>
    </message>
    <message>
        <source>Downloading profile</source>
        <translation>Download del profilo</translation>
    </message>
</context>
</TS>
