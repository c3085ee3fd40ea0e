<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="pt_BR" sourcelanguage="en_US">
<context>
    <name>AboutScreenForm</name>
    <message>
        <source>About</source>
        <translation>Sobre</translation>
    </message>
    <message>
        <source>Back</source>
        <translation>Voltar</translation>
    </message>
    <message>
        <source>EULA</source>
        <translation>Contrato de licença</translation>
    </message>
    <message>
        <source>Privacy Policy</source>
        <translation>Política de Privacidade</translation>
    </message>
    <message>
        <source>Version %1</source>
        <translation>Versão %1</translation>
    </message>
    <message>
        <source>All rights reserved.
Copyright © 2025 Morvantine</source>
        <translation>Todos os direitos reservados.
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
        <translation>Excluir</translation>
    </message>
    <message>
        <source>Delete Profile?</source>
        <translation>Excluir perfil?</translation>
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
        <translation>Não configurar</translation>
    </message>
    <message>
        <source>Network Profile</source>
        <translation>Perfil de rede</translation>
    </message>
    <message>
        <source>Set up network profile</source>
        <translation>Configurar perfil de rede</translation>
    </message>
</context>
<context>
    <name>MainWindow</name>
    <message>
        <source>%1 Logs</source>
        <translation>Logs do %1</translation>
    </message>
    <message>
        <source>Application Logs Attached</source>
        <translation>Logs do aplicativo anexados</translation>
    </message>
    <message>
        <source>Error occurred in an attempt to send.\nDo you want to save logs as zip to send later ?</source>
        <translation>Ocorreu um erro ao tentar enviar.\nDeseja salvar os logs em um arquivo zip para enviar mais tarde?</translation>
    </message>
    <message>
        <source>The logs could not be saved to %1.</source>
        <translation>Não foi possível salvar os logs em %1.</translation>
    </message>
    <message>
        <source>The list of network profiles has changed. Please try again.</source>
        <translation>A lista de perfis de rede foi alterada. Tente novamente.</translation>
    </message>
    <message>
        <source>Unable to delete the network profile. Please try again later.</source>
        <translation>Não foi possível excluir o perfil de rede. Tente novamente mais tarde.</translation>
    </message>
</context>
<context>
    <name>NoProfilesForm</name>
    <message>
        <source>Contact your Administrator for provisioning link</source>
        <translation>Entre em contato com o administrador para obter o link de provisionamento</translation>
    </message>
    <message>
        <source>No network profiles configured</source>
        <translation>Nenhum perfil de rede configurado</translation>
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
        <translation>Tentar novamente</translation>
    </message>
</context>
<context>
    <name>ProfileItemForm</name>
    <message>
        <source>Delete</source>
        <translation>Excluir</translation>
    </message>
    <message>
        <source>Expires on %1</source>
        <translation>Expira em %1</translation>
    </message>
    <message>
        <source>Last updated: %1</source>
        <translation>Última atualização: %1</translation>
    </message>
    <message>
        <source>Last updated: %1 days ago</source>
        <translation>Última atualização: há %1 dias</translation>
    </message>
    <message>
        <source>Last updated: %1 weeks ago</source>
        <translation>Última atualização: há %1 semanas</translation>
    </message>
    <message>
        <source>Last updated: 1 week ago</source>
        <translation>Última atualização: há 1 semana</translation>
    </message>
    <message>
        <source>Last updated: today</source>
        <translation>Última atualização: hoje</translation>
    </message>
    <message>
        <source>Last updated: yesterday</source>
        <translation>Última atualização: ontem</translation>
    </message>
    <message>
        <source>Refresh</source>
        <translation>Atualizar</translation>
    </message>
    <message>
        <source>Refresh?</source>
        <translation>Atualizar?</translation>
    </message>
</context>
<context>
    <name>ProfileScreenForm</name>
    <message>
        <source>About</source>
        <translation>Sobre</translation>
    </message>
    <message>
        <source>Network Profiles</source>
        <translation>Perfis de rede</translation>
    </message>
    <message>
        <source>Send Logs</source>
        <translation>Enviar logs</translation>
    </message>
</context>
<context>
    <name>ProgressAreaFailedForm</name>
    <message>
        <source>Attention!</source>
        <translation>Atenção!</translation>
    </message>
    <message>
        <source>Click Retry to set up the network profile</source>
        <translation>Clique em Tentar novamente para configurar o perfil</translation>
    </message>
    <message>
        <source>Error encountered while connecting to server</source>
        <translation>Erro ao conectar ao servidor</translation>
    </message>
    <message>
        <source>Send Logs</source>
        <translation>Enviar logs</translation>
    </message>
</context>
<context>
    <name>ProgressAreaForm</name>
    <message>
        <source>All done. You're good to go!</source>
        <translation>Tudo pronto. Pode começar!</translation>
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
        <translation>Baixando...</translation>
    </message>
    <message>
        <source>Welcome!</source>
        <translation>Bem-vindo!</translation>
    </message>
    <message>
        <source>Your Network profile is being provisioned</source>
        <translation>Seu perfil de rede está sendo provisionado</translation>
    </message>
</context>
<context>
    <name>SelfServiceForm</name>
    <message>
        <source>About</source>
        <translation>Sobre</translation>
    </message>
    <message>
        <source>Back</source>
        <translation>Voltar</translation>
    </message>
    <message>
        <source>Send Logs</source>
        <translation>Enviar logs</translation>
    </message>
</context>
<context>
    <name>SelfServiceItemForm</name>
    <message>
        <source>Expired</source>
        <translation>Expirado</translation>
    </message>
</context>
<context>
    <name>StepAreaForm</name>
    <message>
        <source>Configuring profile</source>
        <translation>Configurando perfil</translation>
    </message>
    <message>
        <source>Connecting to server</source>
        <translation>Conectando ao servidor</translation>
    </message>
    <message>
        <source>Downloading profile</source>
        <translation>Baixando perfil</translation>
    </message>
</context>
</TS>
