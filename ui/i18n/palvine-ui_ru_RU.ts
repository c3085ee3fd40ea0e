<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ru_RU" sourcelanguage="en_US">
<context>
    <name>AboutScreenForm</name>
    <message>
        <source>About</source>
        <translation>О программе</translation>
    </message>
    <message>
        <source>Back</source>
        <translation>Назад</translation>
    </message>
    <message>
        <source>EULA</source>
        <translation>Лицензионное соглашение</translation>
    </message>
    <message>
        <source>Privacy Policy</source>
        <translation>Политика конфиденциальности</translation>
    </message>
    <message>
        <source>Version %1</source>
        <translation>Версия %1</translation>
    </message>
    <message>
        <source>All rights reserved.
Copyright © 2025 Morvantine</source>
        <translation>Все права защищены.
Copyright © 2025 Morvantine</translation>
    </message>
</context>
<context>
    <name>ConfirmationForm</name>
    <message>
        <source>Cancel</source>
        <translation>Отмена</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Удалить</translation>
    </message>
    <message>
        <source>Delete Profile?</source>
        <translation>Удалить профиль?</translation>
    </message>
</context>
<context>
    <name>ConfirmationForm2</name>
    <message>
        <source>Cancel</source>
        <translation>Отмена</translation>
    </message>
</context>
<context>
    <name>InitialScreenForm</name>
    <message>
        <source>Don't set it up</source>
        <translation>Не настраивать</translation>
    </message>
    <message>
        <source>Network Profile</source>
        <translation>Сетевой профиль</translation>
    </message>
    <message>
        <source>Set up network profile</source>
        <translation>Настроить сетевой профиль</translation>
    </message>
</context>
<context>
    <name>MainWindow</name>
    <message>
        <source>%1 Logs</source>
        <translation>Журналы %1</translation>
    </message>
    <message>
        <source>Application Logs Attached</source>
        <translation>Журналы приложения во вложении</translation>
    </message>
    <message>
        <source>Error occurred in an attempt to send.\nDo you want to save logs as zip to send later ?</source>
        <translation>При попытке отправки произошла ошибка.\nСохранить журналы в ZIP-архив, чтобы отправить их позже?</translation>
    </message>
    <message>
        <source>The logs could not be saved to %1.</source>
        <translation>Не удалось сохранить журналы в %1.</translation>
    </message>
    <message>
        <source>The list of network profiles has changed. Please try again.</source>
        <translation>Список сетевых профилей изменился. Повторите попытку.</translation>
    </message>
    <message>
        <source>Unable to delete the network profile. Please try again later.</source>
        <translation>Не удалось удалить сетевой профиль. Повторите попытку позже.</translation>
    </message>
</context>
<context>
    <name>NoProfilesForm</name>
    <message>
        <source>Contact your Administrator for provisioning link</source>
        <translation>Обратитесь к администратору за ссылкой для подготовки</translation>
    </message>
    <message>
        <source>No network profiles configured</source>
        <translation>Нет настроенных сетевых профилей</translation>
    </message>
</context>
<context>
    <name>ProcessingScreenForm</name>
    <message>
        <source>Cancel</source>
        <translation>Отмена</translation>
    </message>
    <message>
        <source>Retry</source>
        <translation>Повторить</translation>
    </message>
</context>
<context>
    <name>ProfileItemForm</name>
    <message>
        <source>Delete</source>
        <translation>Удалить</translation>
    </message>
    <message>
        <source>Expires on %1</source>
        <translation>Истекает %1</translation>
    </message>
    <message>
        <source>Last updated: %1</source>
        <translation>Последнее обновление: %1</translation>
    </message>
    <message>
        <source>Last updated: %1 days ago</source>
        <translation>Последнее обновление: %1 дн. назад</translation>
    </message>
    <message>
        <source>Last updated: %1 weeks ago</source>
        <translation>Последнее обновление: %1 нед. назад</translation>
    </message>
    <message>
        <source>Last updated: 1 week ago</source>
        <translation>Последнее обновление: неделю назад</translation>
    </message>
    <message>
        <source>Last updated: today</source>
        <translation>Последнее обновление: сегодня</translation>
    </message>
    <message>
        <source>Last updated: yesterday</source>
        <translation>Последнее обновление: вчера</translation>
    </message>
    <message>
        <source>Refresh</source>
        <translation>Обновить</translation>
    </message>
    <message>
        <source>Refresh?</source>
        <translation>Обновить?</translation>
    </message>
</context>
<context>
    <name>ProfileScreenForm</name>
    <message>
        <source>About</source>
        <translation>О программе</translation>
    </message>
    <message>
        <source>Network Profiles</source>
        <translation>Сетевые профили</translation>
    </message>
    <message>
        <source>Send Logs</source>
        <translation>Отправить журналы</translation>
    </message>
</context>
<context>
    <name>ProgressAreaFailedForm</name>
    <message>
        <source>Attention!</source>
        <translation>Внимание!</translation>
    </message>
    <message>
        <source>Error encountered while connecting to server</source>
        <translation>Ошибка при подключении к серверу</translation>
    </message>
    <message>
        <source>Send Logs</source>
        <translation>Отправить журналы</translation>
    </message>
</context>
<context>
    <name>ProgressAreaForm</name>
    <message>
        <source>All done. You're good to go!</source>
        <translation>Готово. Можно начинать!</translation>
    </message>
    <message>
        <source>Configuring...</source>
        <translation>Настройка...</translation>
    </message>
    <message>
        <source>Connecting...</source>
        <translation>Подключение...</translation>
    </message>
    <message>
        <source>Downloading...</source>
        <translation>Загрузка...</translation>
    </message>
    <message>
        <source>Welcome!</source>
        <translation>Добро пожаловать!</translation>
    </message>
    <message>
        <source>Your Network profile is being provisioned</source>
        <translation>Выполняется подготовка вашего сетевого профиля</translation>
    </message>
</context>
<context>
    <name>SelfServiceForm</name>
    <message>
        <source>About</source>
        <translation>О программе</translation>
    </message>
    <message>
        <source>Back</source>
        <translation>Назад</translation>
    </message>
    <message>
        <source>Send Logs</source>
        <translation>Отправить журналы</translation>
    </message>
</context>
<context>
    <name>SelfServiceItemForm</name>
    <message>
        <source>Expired</source>
        <translation>Истёк</translation>
    </message>
</context>
<context>
    <name>StepAreaForm</name>
    <message>
        <source>Configuring profile</source>
        <translation>Настройка профиля</translation>
    </message>
    <message>
        <source>Connecting to server</source>
        <translation>Подключение к серверу</translation>
    </message>
    <message>
        <source>Downloading profile</source>
        <translation>Загрузка профиля</translation>
    </message>
</context>
</TS>
