<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="es_ES" sourcelanguage="en_US">
<context>
    <name>AboutScreenForm</name>
    <message>
        <source>About</source>
        <translation>Acerca de</translation>
    </message>
    <message>
        <source>Back</source>
        <translation>Atrás</translation>
    </message>
    <message>
        <source>EULA</source>
        <translation>CLUF</translation>
    </message>
    <message>
        <source>Privacy Policy</source>
        <translation>Política de privacidad</translation>
    </message>
    <message>
        <source>Version %1</source>
        <translation>Versión %1</translation>
    </message>
    <message>
        <source>All rights reserved.
Copyright © 2025 Morvantine</source>
        <translation>Todos los derechos reservados.
Copyright © 2025 Morvantine</translation>
    </message>
</context>
<context>
    <name>ConfirmationForm</name>
    <message>
        <source>Cancel</source>
        <translation>Cancelar</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Eliminar</translation>
    </message>
    <message>
        <source>Delete Profile?</source>
        <translation>¿Eliminar el perfil?</translation>
    </message>
</context>
<context>
    <name>ConfirmationForm2</name>
    <message>
        <source>Cancel</source>
        <translation>Cancelar</translation>
    </message>
</context>
<context>
    <name>InitialScreenForm</name>
    <message>
        <source>Don't set it up</source>
        <translation>No configurarlo</translation>
    </message>
    <message>
        <source>Network Profile</source>
        <translation>Perfil de red</translation>
    </message>
    <message>
        <source>Set up network profile</source>
        <translation>Configurar el perfil de red</translation>
    </message>
</context>
<context>
    <name>MainWindow</name>
    <message>
        <source>%1 Logs</source>
        <translation>Registros de %1</translation>
    </message>
    <message>
        <source>Application Logs Attached</source>
        <translation>Registros de la aplicación adjuntos</translation>
    </message>
    <message>
        <source>Error occurred in an attempt to send.\nDo you want to save logs as zip to send later ?</source>
        <translation>Se ha producido un error al intentar enviar.\n¿Desea guardar los registros en un archivo zip para enviarlos más tarde?</translation>
    </message>
    <message>
        <source>The logs could not be saved to %1.</source>
        <translation>No se pudieron guardar los registros en %1.</translation>
    </message>
    <message>
        <source>The list of network profiles has changed. Please try again.</source>
        <translation>La lista de perfiles de red ha cambiado. Inténtelo de nuevo.</translation>
    </message>
    <message>
        <source>Unable to delete the network profile. Please try again later.</source>
        <translation>No se pudo eliminar el perfil de red. Inténtelo de nuevo más tarde.</translation>
    </message>
</context>
<context>
    <name>NoProfilesForm</name>
    <message>
        <source>Contact your Administrator for provisioning link</source>
        <translation>Póngase en contacto con su administrador para obtener el enlace de aprovisionamiento</translation>
    </message>
    <message>
        <source>No network profiles configured</source>
        <translation>No hay perfiles de red configurados</translation>
    </message>
</context>
<context>
    <name>ProcessingScreenForm</name>
    <message>
        <source>Cancel</source>
        <translation>Cancelar</translation>
    </message>
    <message>
        <source>Retry</source>
        <translation>Reintentar</translation>
    </message>
</context>
<context>
    <name>ProfileItemForm</name>
    <message>
        <source>Delete</source>
        <translation>Eliminar</translation>
    </message>
    <message>
        <source>Expires on %1</source>
        <translation>Caduca el %1</translation>
    </message>
    <message>
        <source>Last updated: %1</source>
        <translation>Última actualización: %1</translation>
    </message>
    <message>
        <source>Last updated: %1 days ago</source>
        <translation>Última actualización: hace %1 días</translation>
    </message>
    <message>
        <source>Last updated: %1 weeks ago</source>
        <translation>Última actualización: hace %1 semanas</translation>
    </message>
    <message>
        <source>Last updated: 1 week ago</source>
        <translation>Última actualización: hace 1 semana</translation>
    </message>
    <message>
        <source>Last updated: today</source>
        <translation>Última actualización: hoy</translation>
    </message>
    <message>
        <source>Last updated: yesterday</source>
        <translation>Última actualización: ayer</translation>
    </message>
    <message>
        <source>Refresh</source>
        <translation>Actualizar</translation>
    </message>
    <message>
        <source>Refresh?</source>
        <translation>Actualizar?</translation>
    </message>
</context>
<context>
    <name>ProfileScreenForm</name>
    <message>
        <source>About</source>
        <translation>Acerca de</translation>
    </message>
    <message>
        <source>Network Profiles</source>
        <translation>Perfiles de red</translation>
    </message>
    <message>
        <source>Send Logs</source>
        <translation>Enviar registros</translation>
    </message>
</context>
<context>
    <name>ProgressAreaFailedForm</name>
    <message>
        <source>Attention!</source>
        <translation>¡Atención!</translation>
    </message>
    <message>
        <source>Click Retry to set up the network profile</source>
        <translation>Haga clic en Reintentar para configurar el perfil de red</translation>
    </message>
    <message>
        <source>Error encountered while connecting to server</source>
        <translation>Error al conectar con el servidor</translation>
    </message>
    <message>
        <source>Send Logs</source>
        <translation>Enviar registros</translation>
    </message>
</context>
<context>
    <name>ProgressAreaForm</name>
    <message>
        <source>All done. You're good to go!</source>
        <translation>Listo. ¡Ya puede empezar!</translation>
    </message>
    <message>
        <source>Configuring...</source>
        <translation>Configurando...</translation>
    </message>
    <message>
        <source>Connecting...</source>
        <translation>Conectando...</translation>
    </message>
    <message>
        <source>Downloading...</source>
        <translation>Descargando...</translation>
    </message>
    <message>
        <source>Welcome!</source>
        <translation>¡Bienvenido!</translation>
    </message>
    <message>
        <source>Your Network profile is being provisioned</source>
        <translation>Se está aprovisionando su perfil de red</translation>
    </message>
</context>
<context>
    <name>SelfServiceForm</name>
    <message>
        <source>About</source>
        <translation>Acerca de</translation>
    </message>
    <message>
        <source>Back</source>
        <translation>Atrás</translation>
    </message>
    <message>
        <source>Send Logs</source>
        <translation>Enviar registros</translation>
    </message>
</context>
<context>
    <name>SelfServiceItemForm</name>
    <message>
        <source>Expired</source>
        <translation>Caducado</translation>
    </message>
</context>
<context>
    <name>StepAreaForm</name>
    <message>
        <source>Configuring profile</source>
        <translation>Configurando el perfil</translation>
    </message>
    <message>
        <source>Connecting to server</source>
        <translation>Conectando con el servidor</translation>
    </message>
    <message>
        <source>Downloading profile</source>
        <translation>Descargando el perfil</translation>
    </message>
</context>
</TS>
