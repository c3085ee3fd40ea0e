<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ja_JP" sourcelanguage="en_US">
<context>
    <name>AboutScreenForm</name>
    <message>
        <source>About</source>
        <translation>バージョン情報</translation>
    </message>
    <message>
        <source>Back</source>
        <translation>戻る</translation>
    </message>
    <message>
        <source>EULA</source>
        <translation>使用許諾契約</translation>
    </message>
    <message>
        <source>Privacy Policy</source>
        <translation>プライバシー ポリシー</translation>
    </message>
    <message>
        <source>Version %1</source>
        <translation>バージョン %1</translation>
    </message>
    <message>
        <source>All rights reserved.
Copyright © 2025 Morvantine</source>
        <translation>無断転載を禁じます。
Copyright © 2025 Morvantine</translation>
    </message>
</context>
<context>
    <name>ConfirmationForm</name>
    <message>
        <source>Cancel</source>
        <translation>キャンセル</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>削除</translation>
    </message>
    <message>
        <source>Delete Profile?</source>
        <translation>プロファイルを削除しますか？</translation>
    </message>
</context>
<context>
    <name>ConfirmationForm2</name>
    <message>
        <source>Cancel</source>
        <translation>キャンセル</translation>
    </message>
</context>
<context>
    <name>InitialScreenForm</name>
    <message>
        <source>Don't set it up</source>
        <translation>設定しない</translation>
    </message>
    <message>
        <source>Network Profile</source>
        <translation>ネットワーク プロファイル</translation>
    </message>
    <message>
        <source>Set up network profile</source>
        <translation>ネットワーク プロファイルを設定</translation>
    </message>
</context>
<context>
    <name>MainWindow</name>
    <message>
        <source>%1 Logs</source>
        <translation>%1 のログ</translation>
    </message>
    <message>
        <source>Application Logs Attached</source>
        <translation>アプリケーション ログを添付しました</translation>
    </message>
    <message>
        <source>Error occurred in an attempt to send.\nDo you want to save logs as zip to send later ?</source>
        <translation>送信中にエラーが発生しました。\n後で送信するためにログを zip として保存しますか？</translation>
    </message>
    <message>
        <source>The logs could not be saved to %1.</source>
        <translation>ログを %1 に保存できませんでした。</translation>
    </message>
    <message>
        <source>The list of network profiles has changed. Please try again.</source>
        <translation>ネットワーク プロファイルの一覧が変更されました。もう一度お試しください。</translation>
    </message>
    <message>
        <source>Unable to delete the network profile. Please try again later.</source>
        <translation>ネットワーク プロファイルを削除できませんでした。しばらくしてからもう一度お試しください。</translation>
    </message>
</context>
<context>
    <name>NoProfilesForm</name>
    <message>
        <source>Contact your Administrator for provisioning link</source>
        <translation>プロビジョニング リンクについては管理者にお問い合わせください</translation>
    </message>
    <message>
        <source>No network profiles configured</source>
        <translation>ネットワーク プロファイルが構成されていません</translation>
    </message>
</context>
<context>
    <name>ProcessingScreenForm</name>
    <message>
        <source>Cancel</source>
        <translation>キャンセル</translation>
    </message>
    <message>
        <source>Retry</source>
        <translation>再試行</translation>
    </message>
</context>
<context>
    <name>ProfileItemForm</name>
    <message>
        <source>Delete</source>
        <translation>削除</translation>
    </message>
    <message>
        <source>Expires on %1</source>
        <translation>有効期限: %1</translation>
    </message>
    <message>
        <source>Last updated: %1</source>
        <translation>最終更新: %1</translation>
    </message>
    <message>
        <source>Last updated: %1 days ago</source>
        <translation>最終更新: %1 日前</translation>
    </message>
    <message>
        <source>Last updated: %1 weeks ago</source>
        <translation>最終更新: %1 週間前</translation>
    </message>
    <message>
        <source>Last updated: 1 week ago</source>
        <translation>最終更新: 1 週間前</translation>
    </message>
    <message>
        <source>Last updated: today</source>
        <translation>最終更新: 今日</translation>
    </message>
    <message>
        <source>Last updated: yesterday</source>
        <translation>最終更新: 昨日</translation>
    </message>
    <message>
        <source>Refresh</source>
        <translation>更新</translation>
    </message>
    <message>
        <source>Refresh?</source>
        <translation>更新?</translation>
    </message>
</context>
<context>
    <name>ProfileScreenForm</name>
    <message>
        <source>About</source>
        <translation>バージョン情報</translation>
    </message>
    <message>
        <source>Network Profiles</source>
        <translation>ネットワーク プロファイル一覧</translation>
    </message>
    <message>
        <source>Send Logs</source>
        <translation>ログを送信</translation>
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
        <translation>[再試行] でネットワークプロファイルを設定</translation>
    </message>
    <message>
        <source>Error encountered while connecting to server</source>
        <translation>サーバーへの接続中にエラーが発生しました</translation>
    </message>
    <message>
        <source>Send Logs</source>
        <translation>ログを送信</translation>
    </message>
</context>
<context>
    <name>ProgressAreaForm</name>
    <message>
        <source>All done. You're good to go!</source>
        <translation>完了しました。準備が整いました！</translation>
    </message>
    <message>
        <source>Configuring...</source>
        <translation>構成しています...</translation>
    </message>
    <message>
        <source>Connecting...</source>
        <translation>接続しています...</translation>
    </message>
    <message>
        <source>Downloading...</source>
        <translation>ダウンロードしています...</translation>
    </message>
    <message>
        <source>Welcome!</source>
        <translation>ようこそ！</translation>
    </message>
    <message>
        <source>Your Network profile is being provisioned</source>
        <translation>ネットワーク プロファイルをプロビジョニングしています</translation>
    </message>
</context>
<context>
    <name>SelfServiceForm</name>
    <message>
        <source>About</source>
        <translation>バージョン情報</translation>
    </message>
    <message>
        <source>Back</source>
        <translation>戻る</translation>
    </message>
    <message>
        <source>Send Logs</source>
        <translation>ログを送信</translation>
    </message>
</context>
<context>
    <name>SelfServiceItemForm</name>
    <message>
        <source>Expired</source>
        <translation>期限切れ</translation>
    </message>
</context>
<context>
    <name>StepAreaForm</name>
    <message>
        <source>Configuring profile</source>
        <translation>プロファイルを構成中</translation>
    </message>
    <message>
        <source>Connecting to server</source>
        <translation>サーバーに接続中</translation>
    </message>
    <message>
        <source>Downloading profile</source>
        <translation>プロファイルをダウンロード中</translation>
    </message>
</context>
</TS>
