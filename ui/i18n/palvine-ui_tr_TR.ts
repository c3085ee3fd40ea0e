<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="tr_TR" sourcelanguage="en_US">
<context>
    <name>AboutScreenForm</name>
    <message>
        <source>About</source>
        <translation>Hakkında</translation>
    </message>
    <message>
        <source>Back</source>
        <translation>Geri</translation>
    </message>
    <message>
        <source>EULA</source>
        <translation>Lisans Sözleşmesi</translation>
    </message>
    <message>
        <source>Privacy Policy</source>
        <translation>Gizlilik Politikası</translation>
    </message>
    <message>
        <source>Version %1</source>
        <translation>Sürüm %1</translation>
    </message>
    <message>
        <source>All rights reserved.
Copyright © 2025 Morvantine</source>
        <translation>Tüm hakları saklıdır.
Copyright © 2025 Morvantine</translation>
    </message>
</context>
<context>
    <name>ConfirmationForm</name>
    <message>
        <source>Cancel</source>
        <translation>İptal</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Sil</translation>
    </message>
    <message>
        <source>Delete Profile?</source>
        <translation>Profil silinsin mi?</translation>
    </message>
</context>
<context>
    <name>ConfirmationForm2</name>
    <message>
        <source>Cancel</source>
        <translation>İptal</translation>
    </message>
</context>
<context>
    <name>InitialScreenForm</name>
    <message>
        <source>Don't set it up</source>
        <translation>Kurulum yapma</translation>
    </message>
    <message>
        <source>Network Profile</source>
        <translation>Ağ Profili</translation>
    </message>
    <message>
        <source>Set up network profile</source>
        <translation>Ağ profilini kur</translation>
    </message>
</context>
<context>
    <name>MainWindow</name>
    <message>
        <source>%1 Logs</source>
        <translation>%1 Günlükleri</translation>
    </message>
    <message>
        <source>Application Logs Attached</source>
        <translation>Uygulama günlükleri ektedir</translation>
    </message>
    <message>
        <source>Error occurred in an attempt to send.\nDo you want to save logs as zip to send later ?</source>
        <translation>Gönderme sırasında bir hata oluştu.\nGünlükleri daha sonra göndermek üzere zip olarak kaydetmek ister misiniz?</translation>
    </message>
    <message>
        <source>The logs could not be saved to %1.</source>
        <translation>Günlükler %1 konumuna kaydedilemedi.</translation>
    </message>
    <message>
        <source>The list of network profiles has changed. Please try again.</source>
        <translation>Ağ profilleri listesi değişti. Lütfen tekrar deneyin.</translation>
    </message>
    <message>
        <source>Unable to delete the network profile. Please try again later.</source>
        <translation>Ağ profili silinemedi. Lütfen daha sonra tekrar deneyin.</translation>
    </message>
</context>
<context>
    <name>NoProfilesForm</name>
    <message>
        <source>Contact your Administrator for provisioning link</source>
        <translation>Hazırlama bağlantısı için yöneticinize başvurun</translation>
    </message>
    <message>
        <source>No network profiles configured</source>
        <translation>Yapılandırılmış ağ profili yok</translation>
    </message>
</context>
<context>
    <name>ProcessingScreenForm</name>
    <message>
        <source>Cancel</source>
        <translation>İptal</translation>
    </message>
    <message>
        <source>Retry</source>
        <translation>Yeniden dene</translation>
    </message>
</context>
<context>
    <name>ProfileItemForm</name>
    <message>
        <source>Delete</source>
        <translation>Sil</translation>
    </message>
    <message>
        <source>Expires on %1</source>
        <translation>Sona erme tarihi: %1</translation>
    </message>
    <message>
        <source>Last updated: %1</source>
        <translation>Son güncelleme: %1</translation>
    </message>
    <message>
        <source>Last updated: %1 days ago</source>
        <translation>Son güncelleme: %1 gün önce</translation>
    </message>
    <message>
        <source>Last updated: %1 weeks ago</source>
        <translation>Son güncelleme: %1 hafta önce</translation>
    </message>
    <message>
        <source>Last updated: 1 week ago</source>
        <translation>Son güncelleme: 1 hafta önce</translation>
    </message>
    <message>
        <source>Last updated: today</source>
        <translation>Son güncelleme: bugün</translation>
    </message>
    <message>
        <source>Last updated: yesterday</source>
        <translation>Son güncelleme: dün</translation>
    </message>
    <message>
        <source>Refresh</source>
        <translation>Yenile</translation>
    </message>
    <message>
        <source>Refresh?</source>
        <translation>Yenile?</translation>
    </message>
</context>
<context>
    <name>ProfileScreenForm</name>
    <message>
        <source>About</source>
        <translation>Hakkında</translation>
    </message>
    <message>
        <source>Network Profiles</source>
        <translation>Ağ Profilleri</translation>
    </message>
    <message>
        <source>Send Logs</source>
        <translation>Günlükleri gönder</translation>
    </message>
</context>
<context>
    <name>ProgressAreaFailedForm</name>
    <message>
        <source>Attention!</source>
        <translation>Dikkat!</translation>
    </message>
    <message>
        <source>Click Retry to set up the network profile</source>
        <translation>Ağ profilini kurmak için Yeniden dene'ye tıklayın</translation>
    </message>
    <message>
        <source>Error encountered while connecting to server</source>
        <translation>Sunucuya bağlanırken hata oluştu</translation>
    </message>
    <message>
        <source>Send Logs</source>
        <translation>Günlükleri gönder</translation>
    </message>
</context>
<context>
    <name>ProgressAreaForm</name>
    <message>
        <source>All done. You're good to go!</source>
        <translation>Her şey hazır. Başlayabilirsiniz!</translation>
    </message>
    <message>
        <source>Configuring...</source>
        <translation>Yapılandırılıyor...</translation>
    </message>
    <message>
        <source>Connecting...</source>
        <translation>Bağlanılıyor...</translation>
    </message>
    <message>
        <source>Downloading...</source>
        <translation>İndiriliyor...</translation>
    </message>
    <message>
        <source>Welcome!</source>
        <translation>Hoş geldiniz!</translation>
    </message>
    <message>
        <source>Your Network profile is being provisioned</source>
        <translation>Ağ profiliniz hazırlanıyor</translation>
    </message>
</context>
<context>
    <name>SelfServiceForm</name>
    <message>
        <source>About</source>
        <translation>Hakkında</translation>
    </message>
    <message>
        <source>Back</source>
        <translation>Geri</translation>
    </message>
    <message>
        <source>Send Logs</source>
        <translation>Günlükleri gönder</translation>
    </message>
</context>
<context>
    <name>SelfServiceItemForm</name>
    <message>
        <source>Expired</source>
        <translation>Süresi doldu</translation>
    </message>
</context>
<context>
    <name>StepAreaForm</name>
    <message>
        <source>Configuring profile</source>
        <translation>Profil yapılandırılıyor</translation>
    </message>
    <message>
        <source>Connecting to server</source>
        <translation>Sunucuya bağlanılıyor</translation>
    </message>
    <message>
        <source>Downloading profile</source>
        <translation>Profil indiriliyor</translation>
    </message>
</context>
</TS>
