<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ar_SA" sourcelanguage="en_US">
<context>
    <name>AboutScreenForm</name>
    <message>
        <source>About</source>
        <translation>حول</translation>
    </message>
    <message>
        <source>Back</source>
        <translation>رجوع</translation>
    </message>
    <message>
        <source>EULA</source>
        <translation>اتفاقية الترخيص</translation>
    </message>
    <message>
        <source>Privacy Policy</source>
        <translation>سياسة الخصوصية</translation>
    </message>
    <message>
        <source>Version %1</source>
        <translation>الإصدار %1</translation>
    </message>
    <message>
        <source>All rights reserved.
Copyright © 2025 Morvantine</source>
        <translation>جميع الحقوق محفوظة.
حقوق النشر © 2025 Morvantine</translation>
    </message>
</context>
<context>
    <name>ConfirmationForm</name>
    <message>
        <source>Cancel</source>
        <translation>إلغاء</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>حذف</translation>
    </message>
    <message>
        <source>Delete Profile?</source>
        <translation>حذف ملف التعريف؟</translation>
    </message>
</context>
<context>
    <name>ConfirmationForm2</name>
    <message>
        <source>Cancel</source>
        <translation>إلغاء</translation>
    </message>
</context>
<context>
    <name>InitialScreenForm</name>
    <message>
        <source>Don't set it up</source>
        <translation>عدم الإعداد</translation>
    </message>
    <message>
        <source>Network Profile</source>
        <translation>ملف تعريف الشبكة</translation>
    </message>
    <message>
        <source>Set up network profile</source>
        <translation>إعداد ملف تعريف الشبكة</translation>
    </message>
</context>
<context>
    <name>MainWindow</name>
    <message>
        <source>%1 Logs</source>
        <translation>سجلات %1</translation>
    </message>
    <message>
        <source>Application Logs Attached</source>
        <translation>سجلات التطبيق مرفقة</translation>
    </message>
    <message>
        <source>Error occurred in an attempt to send.\nDo you want to save logs as zip to send later ?</source>
        <translation>حدث خطأ أثناء محاولة الإرسال.\nهل تريد حفظ السجلات كملف zip لإرسالها لاحقًا؟</translation>
    </message>
    <message>
        <source>The logs could not be saved to %1.</source>
        <translation>تعذّر حفظ السجلات في %1.</translation>
    </message>
    <message>
        <source>The list of network profiles has changed. Please try again.</source>
        <translation>تغيّرت قائمة ملفات تعريف الشبكة. يرجى المحاولة مرة أخرى.</translation>
    </message>
    <message>
        <source>Unable to delete the network profile. Please try again later.</source>
        <translation>تعذّر حذف ملف تعريف الشبكة. يرجى المحاولة مرة أخرى لاحقًا.</translation>
    </message>
</context>
<context>
    <name>NoProfilesForm</name>
    <message>
        <source>Contact your Administrator for provisioning link</source>
        <translation>اتصل بالمسؤول للحصول على رابط التزويد</translation>
    </message>
    <message>
        <source>No network profiles configured</source>
        <translation>لم يتم تكوين أي ملفات تعريف للشبكة</translation>
    </message>
</context>
<context>
    <name>ProcessingScreenForm</name>
    <message>
        <source>Cancel</source>
        <translation>إلغاء</translation>
    </message>
    <message>
        <source>Retry</source>
        <translation>إعادة المحاولة</translation>
    </message>
</context>
<context>
    <name>ProfileItemForm</name>
    <message>
        <source>Delete</source>
        <translation>حذف</translation>
    </message>
    <message>
        <source>Expires on %1</source>
        <translation>تنتهي الصلاحية في %1</translation>
    </message>
    <message>
        <source>Last updated: %1</source>
        <translation>آخر تحديث: %1</translation>
    </message>
    <message>
        <source>Last updated: %1 days ago</source>
        <translation>آخر تحديث: منذ %1 أيام</translation>
    </message>
    <message>
        <source>Last updated: %1 weeks ago</source>
        <translation>آخر تحديث: منذ %1 أسابيع</translation>
    </message>
    <message>
        <source>Last updated: 1 week ago</source>
        <translation>آخر تحديث: منذ أسبوع</translation>
    </message>
    <message>
        <source>Last updated: today</source>
        <translation>آخر تحديث: اليوم</translation>
    </message>
    <message>
        <source>Last updated: yesterday</source>
        <translation>آخر تحديث: أمس</translation>
    </message>
    <message>
        <source>Refresh</source>
        <translation>تحديث</translation>
    </message>
    <message>
        <source>Refresh?</source>
        <translation>تحديث?</translation>
    </message>
</context>
<context>
    <name>ProfileScreenForm</name>
    <message>
        <source>About</source>
        <translation>حول</translation>
    </message>
    <message>
        <source>Network Profiles</source>
        <translation>ملفات تعريف الشبكة</translation>
    </message>
    <message>
        <source>Send Logs</source>
        <translation>إرسال السجلات</translation>
    </message>
</context>
<context>
    <name>ProgressAreaFailedForm</name>
    <message>
        <source>Attention!</source>
        <translation>تنبيه!</translation>
    </message>
    <message>
        <source>Error encountered while connecting to server</source>
        <translation>حدث خطأ أثناء الاتصال بالخادم</translation>
    </message>
    <message>
        <source>Send Logs</source>
        <translation>إرسال السجلات</translation>
    </message>
</context>
<context>
    <name>ProgressAreaForm</name>
    <message>
        <source>All done. You're good to go!</source>
        <translation>تم الانتهاء. أنت جاهز!</translation>
    </message>
    <message>
        <source>Configuring...</source>
        <translation>جارٍ التكوين...</translation>
    </message>
    <message>
        <source>Connecting...</source>
        <translation>جارٍ الاتصال...</translation>
    </message>
    <message>
        <source>Downloading...</source>
        <translation>جارٍ التنزيل...</translation>
    </message>
    <message>
        <source>Welcome!</source>
        <translation>مرحبًا!</translation>
    </message>
    <message>
        <source>Your Network profile is being provisioned</source>
        <translation>يتم الآن تزويد ملف تعريف الشبكة الخاص بك</translation>
    </message>
</context>
<context>
    <name>SelfServiceForm</name>
    <message>
        <source>About</source>
        <translation>حول</translation>
    </message>
    <message>
        <source>Back</source>
        <translation>رجوع</translation>
    </message>
    <message>
        <source>Send Logs</source>
        <translation>إرسال السجلات</translation>
    </message>
</context>
<context>
    <name>SelfServiceItemForm</name>
    <message>
        <source>Expired</source>
        <translation>منتهي الصلاحية</translation>
    </message>
</context>
<context>
    <name>StepAreaForm</name>
    <message>
        <source>Configuring profile</source>
        <translation>تكوين ملف التعريف</translation>
    </message>
    <message>
        <source>Connecting to server</source>
        <translation>الاتصال بالخادم</translation>
    </message>
    <message>
        <source>Downloading profile</source>
        <translation>تنزيل ملف التعريف</translation>
    </message>
</context>
</TS>
