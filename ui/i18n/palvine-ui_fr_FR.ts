<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fr_FR" sourcelanguage="en_US">
<context>
    <name>AboutScreenForm</name>
    <message>
        <source>About</source>
        <translation>À propos</translation>
    </message>
    <message>
        <source>Back</source>
        <translation>Retour</translation>
    </message>
    <message>
        <source>EULA</source>
        <translation>CLUF</translation>
    </message>
    <message>
        <source>Privacy Policy</source>
        <translation>Politique de confidentialité</translation>
    </message>
    <message>
        <source>Version %1</source>
        <translation>Version %1</translation>
    </message>
    <message>
        <source>All rights reserved.
Copyright © 2025 Morvantine</source>
        <translation>Tous droits réservés.
Copyright © 2025 Morvantine</translation>
    </message>
</context>
<context>
    <name>ConfirmationForm</name>
    <message>
        <source>Cancel</source>
        <translation>Annuler</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Supprimer</translation>
    </message>
    <message>
        <source>Delete Profile?</source>
        <translation>Supprimer le profil ?</translation>
    </message>
</context>
<context>
    <name>ConfirmationForm2</name>
    <message>
        <source>Cancel</source>
        <translation>Annuler</translation>
    </message>
</context>
<context>
    <name>InitialScreenForm</name>
    <message>
        <source>Don't set it up</source>
        <translation>Ne pas le configurer</translation>
    </message>
    <message>
        <source>Network Profile</source>
        <translation>Profil réseau</translation>
    </message>
    <message>
        <source>Set up network profile</source>
        <translation>Configurer le profil réseau</translation>
    </message>
</context>
<context>
    <name>MainWindow</name>
    <message>
        <source>%1 Logs</source>
        <translation>Journaux de %1</translation>
    </message>
    <message>
        <source>Application Logs Attached</source>
        <translation>Journaux de l'application en pièce jointe</translation>
    </message>
    <message>
        <source>Error occurred in an attempt to send.\nDo you want to save logs as zip to send later ?</source>
        <translation>Une erreur s'est produite lors de l'envoi.\nVoulez-vous enregistrer les journaux dans un fichier zip pour les envoyer plus tard ?</translation>
    </message>
    <message>
        <source>The logs could not be saved to %1.</source>
        <translation>Impossible d'enregistrer les journaux dans %1.</translation>
    </message>
    <message>
        <source>The list of network profiles has changed. Please try again.</source>
        <translation>La liste des profils réseau a changé. Veuillez réessayer.</translation>
    </message>
    <message>
        <source>Unable to delete the network profile. Please try again later.</source>
        <translation>Impossible de supprimer le profil réseau. Veuillez réessayer plus tard.</translation>
    </message>
</context>
<context>
    <name>NoProfilesForm</name>
    <message>
        <source>Contact your Administrator for provisioning link</source>
        <translation>Contactez votre administrateur pour obtenir un lien de provisionnement</translation>
    </message>
    <message>
        <source>No network profiles configured</source>
        <translation>Aucun profil réseau configuré</translation>
    </message>
</context>
<context>
    <name>ProcessingScreenForm</name>
    <message>
        <source>Cancel</source>
        <translation>Annuler</translation>
    </message>
    <message>
        <source>Retry</source>
        <translation>Réessayer</translation>
    </message>
</context>
<context>
    <name>ProfileItemForm</name>
    <message>
        <source>Delete</source>
        <translation>Supprimer</translation>
    </message>
    <message>
        <source>Expires on %1</source>
        <translation>Expire le %1</translation>
    </message>
    <message>
        <source>Last updated: %1</source>
        <translation>Dernière mise à jour : %1</translation>
    </message>
    <message>
        <source>Last updated: %1 days ago</source>
        <translation>Dernière mise à jour : il y a %1 jours</translation>
    </message>
    <message>
        <source>Last updated: %1 weeks ago</source>
        <translation>Dernière mise à jour : il y a %1 semaines</translation>
    </message>
    <message>
        <source>Last updated: 1 week ago</source>
        <translation>Dernière mise à jour : il y a 1 semaine</translation>
    </message>
    <message>
        <source>Last updated: today</source>
        <translation>Dernière mise à jour : aujourd'hui</translation>
    </message>
    <message>
        <source>Last updated: yesterday</source>
        <translation>Dernière mise à jour : hier</translation>
    </message>
    <message>
        <source>Refresh</source>
        <translation>Actualiser</translation>
    </message>
    <message>
        <source>Refresh?</source>
        <translation>Actualiser ?</translation>
    </message>
</context>
<context>
    <name>ProfileScreenForm</name>
    <message>
        <source>About</source>
        <translation>À propos</translation>
    </message>
    <message>
        <source>Network Profiles</source>
        <translation>Profils réseau</translation>
    </message>
    <message>
        <source>Send Logs</source>
        <translation>Envoyer les journaux</translation>
    </message>
</context>
<context>
    <name>ProgressAreaFailedForm</name>
    <message>
        <source>Attention!</source>
        <translation>Attention !</translation>
    </message>
    <message>
        <source>Click Retry to set up the network profile</source>
        <translation>Cliquez sur Réessayer pour configurer le profil réseau</translation>
    </message>
    <message>
        <source>Error encountered while connecting to server</source>
        <translation>Erreur lors de la connexion au serveur</translation>
    </message>
    <message>
        <source>Send Logs</source>
        <translation>Envoyer les journaux</translation>
    </message>
</context>
<context>
    <name>ProgressAreaForm</name>
    <message>
        <source>All done. You're good to go!</source>
        <translation>Terminé. Tout est prêt !</translation>
    </message>
    <message>
        <source>Configuring...</source>
        <translation>Configuration...</translation>
    </message>
    <message>
        <source>Connecting...</source>
        <translation>Connexion...</translation>
    </message>
    <message>
        <source>Downloading...</source>
        <translation>Téléchargement...</translation>
    </message>
    <message>
        <source>Welcome!</source>
        <translation>Bienvenue !</translation>
    </message>
    <message>
        <source>Your Network profile is being provisioned</source>
        <translation>Votre profil réseau est en cours de provisionnement</translation>
    </message>
</context>
<context>
    <name>SelfServiceForm</name>
    <message>
        <source>About</source>
        <translation>À propos</translation>
    </message>
    <message>
        <source>Back</source>
        <translation>Retour</translation>
    </message>
    <message>
        <source>Send Logs</source>
        <translation>Envoyer les journaux</translation>
    </message>
</context>
<context>
    <name>SelfServiceItemForm</name>
    <message>
        <source>Expired</source>
        <translation>Expiré</translation>
    </message>
</context>
<context>
    <name>StepAreaForm</name>
    <message>
        <source>Configuring profile</source>
        <translation>Configuration du profil</translation>
    </message>
    <message>
        <source>Connecting to server</source>
        <translation>Connexion au serveur</translation>
    </message>
    <message>
        <source>Downloading profile</source>
        <translation>Téléchargement du profil</translation>
    </message>
</context>
</TS>
