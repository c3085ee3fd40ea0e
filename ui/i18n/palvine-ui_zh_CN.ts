<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN" sourcelanguage="en_US">
<context>
    <name>AboutScreenForm</name>
    <message>
        <source>About</source>
        <translation>关于</translation>
    </message>
    <message>
        <source>Back</source>
        <translation>返回</translation>
    </message>
    <message>
        <source>EULA</source>
        <translation>最终用户许可协议</translation>
    </message>
    <message>
        <source>Privacy Policy</source>
        <translation>隐私政策</translation>
    </message>
    <message>
        <source>Version %1</source>
        <translation>版本 %1</translation>
    </message>
    <message>
        <source>All rights reserved.
Copyright © 2025 Morvantine</source>
        <translation>保留所有权利。
版权所有 © 2025 Morvantine</translation>
    </message>
</context>
<context>
    <name>ConfirmationForm</name>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>删除</translation>
    </message>
    <message>
        <source>Delete Profile?</source>
        <translation>删除配置文件？</translation>
    </message>
</context>
<context>
    <name>ConfirmationForm2</name>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
</context>
<context>
    <name>InitialScreenForm</name>
    <message>
        <source>Don't set it up</source>
        <translation>暂不设置</translation>
    </message>
    <message>
        <source>Network Profile</source>
        <translation>网络配置文件</translation>
    </message>
    <message>
        <source>Set up network profile</source>
        <translation>设置网络配置文件</translation>
    </message>
</context>
<context>
    <name>MainWindow</name>
    <message>
        <source>%1 Logs</source>
        <translation>%1 日志</translation>
    </message>
    <message>
        <source>Application Logs Attached</source>
        <translation>已附加应用程序日志</translation>
    </message>
    <message>
        <source>Error occurred in an attempt to send.\nDo you want to save logs as zip to send later ?</source>
        <translation>尝试发送时出错。\n是否要将日志另存为 zip 文件以便稍后发送？</translation>
    </message>
    <message>
        <source>The logs could not be saved to %1.</source>
        <translation>无法将日志保存到 %1。</translation>
    </message>
    <message>
        <source>The list of network profiles has changed. Please try again.</source>
        <translation>网络配置文件列表已更改。请重试。</translation>
    </message>
    <message>
        <source>Unable to delete the network profile. Please try again later.</source>
        <translation>无法删除网络配置文件。请稍后重试。</translation>
    </message>
</context>
<context>
    <name>NoProfilesForm</name>
    <message>
        <source>Contact your Administrator for provisioning link</source>
        <translation>请联系管理员获取配置链接</translation>
    </message>
    <message>
        <source>No network profiles configured</source>
        <translation>未配置网络配置文件</translation>
    </message>
</context>
<context>
    <name>ProcessingScreenForm</name>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>Retry</source>
        <translation>重试</translation>
    </message>
</context>
<context>
    <name>ProfileItemForm</name>
    <message>
        <source>Delete</source>
        <translation>删除</translation>
    </message>
    <message>
        <source>Expires on %1</source>
        <translation>到期日期：%1</translation>
    </message>
    <message>
        <source>Last updated: %1</source>
        <translation>上次更新：%1</translation>
    </message>
    <message>
        <source>Last updated: %1 days ago</source>
        <translation>上次更新：%1 天前</translation>
    </message>
    <message>
        <source>Last updated: %1 weeks ago</source>
        <translation>上次更新：%1 周前</translation>
    </message>
    <message>
        <source>Last updated: 1 week ago</source>
        <translation>上次更新：1 周前</translation>
    </message>
    <message>
        <source>Last updated: today</source>
        <translation>上次更新：今天</translation>
    </message>
    <message>
        <source>Last updated: yesterday</source>
        <translation>上次更新：昨天</translation>
    </message>
    <message>
        <source>Refresh</source>
        <translation>刷新</translation>
    </message>
    <message>
        <source>Refresh?</source>
        <translation>刷新?</translation>
    </message>
</context>
<context>
    <name>ProfileScreenForm</name>
    <message>
        <source>About</source>
        <translation>关于</translation>
    </message>
    <message>
        <source>Network Profiles</source>
        <translation>网络配置文件列表</translation>
    </message>
    <message>
        <source>Send Logs</source>
        <translation>发送日志</translation>
    </message>
</context>
<context>
    <name>ProgressAreaFailedForm</name>
    <message>
        <source>Attention!</source>
        <translation>注意！</translation>
    </message>
    <message>
        <source>Click Retry to set up the network profile</source>
        <translation>单击“重试”以设置网络配置文件</translation>
    </message>
    <message>
        <source>Error encountered while connecting to server</source>
        <translation>连接服务器时出错</translation>
    </message>
    <message>
        <source>Send Logs</source>
        <translation>发送日志</translation>
    </message>
</context>
<context>
    <name>ProgressAreaForm</name>
    <message>
        <source>All done. You're good to go!</source>
        <translation>全部完成。一切就绪！</translation>
    </message>
    <message>
        <source>Configuring...</source>
        <translation>正在配置...</translation>
    </message>
    <message>
        <source>Connecting...</source>
        <translation>正在连接...</translation>
    </message>
    <message>
        <source>Downloading...</source>
        <translation>正在下载...</translation>
    </message>
    <message>
        <source>Welcome!</source>
        <translation>欢迎！</translation>
    </message>
    <message>
        <source>Your Network profile is being provisioned</source>
        <translation>正在预配您的网络配置文件</translation>
    </message>
</context>
<context>
    <name>SelfServiceForm</name>
    <message>
        <source>About</source>
        <translation>关于</translation>
    </message>
    <message>
        <source>Back</source>
        <translation>返回</translation>
    </message>
    <message>
        <source>Send Logs</source>
        <translation>发送日志</translation>
    </message>
</context>
<context>
    <name>SelfServiceItemForm</name>
    <message>
        <source>Expired</source>
        <translation>已过期</translation>
    </message>
</context>
<context>
    <name>StepAreaForm</name>
    <message>
        <source>Configuring profile</source>
        <translation>正在配置配置文件</translation>
    </message>
    <message>
        <source>Connecting to server</source>
        <translation>正在连接服务器</translation>
    </message>
    <message>
        <source>Downloading profile</source>
        <translation>正在下载配置文件</translation>
    </message>
</context>
</TS>
