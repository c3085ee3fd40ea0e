<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="hi_IN" sourcelanguage="en_US">
<context>
    <name>AboutScreenForm</name>
    <message>
        <source>About</source>
        <translation>परिचय</translation>
    </message>
    <message>
        <source>Back</source>
        <translation>वापस</translation>
    </message>
    <message>
        <source>EULA</source>
        <translation>लाइसेंस अनुबंध</translation>
    </message>
    <message>
        <source>Privacy Policy</source>
        <translation>गोपनीयता नीति</translation>
    </message>
    <message>
        <source>Version %1</source>
        <translation>संस्करण %1</translation>
    </message>
    <message>
        <source>All rights reserved.
Copyright © 2025 Morvantine</source>
        <translation>सर्वाधिकार सुरक्षित।
कॉपीराइट © 2025 Morvantine</translation>
    </message>
</context>
<context>
    <name>ConfirmationForm</name>
    <message>
        <source>Cancel</source>
        <translation>रद्द करें</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>हटाएँ</translation>
    </message>
    <message>
        <source>Delete Profile?</source>
        <translation>प्रोफ़ाइल हटाएँ?</translation>
    </message>
</context>
<context>
    <name>ConfirmationForm2</name>
    <message>
        <source>Cancel</source>
        <translation>रद्द करें</translation>
    </message>
</context>
<context>
    <name>InitialScreenForm</name>
    <message>
        <source>Don't set it up</source>
        <translation>सेट अप न करें</translation>
    </message>
    <message>
        <source>Network Profile</source>
        <translation>नेटवर्क प्रोफ़ाइल</translation>
    </message>
    <message>
        <source>Set up network profile</source>
        <translation>नेटवर्क प्रोफ़ाइल सेट अप करें</translation>
    </message>
</context>
<context>
    <name>MainWindow</name>
    <message>
        <source>%1 Logs</source>
        <translation>%1 लॉग</translation>
    </message>
    <message>
        <source>Application Logs Attached</source>
        <translation>ऐप्लिकेशन लॉग संलग्न हैं</translation>
    </message>
    <message>
        <source>Error occurred in an attempt to send.\nDo you want to save logs as zip to send later ?</source>
        <translation>भेजने के प्रयास में त्रुटि हुई।\nक्या आप लॉग को बाद में भेजने के लिए zip के रूप में सहेजना चाहते हैं?</translation>
    </message>
    <message>
        <source>The logs could not be saved to %1.</source>
        <translation>लॉग %1 में सहेजे नहीं जा सके।</translation>
    </message>
    <message>
        <source>The list of network profiles has changed. Please try again.</source>
        <translation>नेटवर्क प्रोफ़ाइलों की सूची बदल गई है। कृपया पुनः प्रयास करें।</translation>
    </message>
    <message>
        <source>Unable to delete the network profile. Please try again later.</source>
        <translation>नेटवर्क प्रोफ़ाइल हटाई नहीं जा सकी। कृपया बाद में पुनः प्रयास करें।</translation>
    </message>
</context>
<context>
    <name>NoProfilesForm</name>
    <message>
        <source>Contact your Administrator for provisioning link</source>
        <translation>प्रोविज़निंग लिंक के लिए अपने व्यवस्थापक से संपर्क करें</translation>
    </message>
    <message>
        <source>No network profiles configured</source>
        <translation>कोई नेटवर्क प्रोफ़ाइल कॉन्फ़िगर नहीं है</translation>
    </message>
</context>
<context>
    <name>ProcessingScreenForm</name>
    <message>
        <source>Cancel</source>
        <translation>रद्द करें</translation>
    </message>
    <message>
        <source>Retry</source>
        <translation>पुनः प्रयास करें</translation>
    </message>
</context>
<context>
    <name>ProfileItemForm</name>
    <message>
        <source>Delete</source>
        <translation>हटाएँ</translation>
    </message>
    <message>
        <source>Expires on %1</source>
        <translation>%1 को समाप्त होगा</translation>
    </message>
    <message>
        <source>Last updated: %1</source>
        <translation>अंतिम अपडेट: %1</translation>
    </message>
    <message>
        <source>Last updated: %1 days ago</source>
        <translation>अंतिम अपडेट: %1 दिन पहले</translation>
    </message>
    <message>
        <source>Last updated: %1 weeks ago</source>
        <translation>अंतिम अपडेट: %1 सप्ताह पहले</translation>
    </message>
    <message>
        <source>Last updated: 1 week ago</source>
        <translation>अंतिम अपडेट: 1 सप्ताह पहले</translation>
    </message>
    <message>
        <source>Last updated: today</source>
        <translation>अंतिम अपडेट: आज</translation>
    </message>
    <message>
        <source>Last updated: yesterday</source>
        <translation>अंतिम अपडेट: कल</translation>
    </message>
    <message>
        <source>Refresh</source>
        <translation>रीफ़्रेश करें</translation>
    </message>
    <message>
        <source>Refresh?</source>
        <translation>रीफ़्रेश करें?</translation>
    </message>
</context>
<context>
    <name>ProfileScreenForm</name>
    <message>
        <source>About</source>
        <translation>परिचय</translation>
    </message>
    <message>
        <source>Network Profiles</source>
        <translation>नेटवर्क प्रोफ़ाइलें</translation>
    </message>
    <message>
        <source>Send Logs</source>
        <translation>लॉग भेजें</translation>
    </message>
</context>
<context>
    <name>ProgressAreaFailedForm</name>
    <message>
        <source>Attention!</source>
        <translation>ध्यान दें!</translation>
    </message>
    <message>
        <source>Click Retry to set up the network profile</source>
        <translation>नेटवर्क प्रोफ़ाइल सेट अप करने के लिए "पुनः प्रयास करें" पर क्लिक करें</translation>
    </message>
    <message>
        <source>Error encountered while connecting to server</source>
        <translation>सर्वर से कनेक्ट करते समय त्रुटि हुई</translation>
    </message>
    <message>
        <source>Send Logs</source>
        <translation>लॉग भेजें</translation>
    </message>
</context>
<context>
    <name>ProgressAreaForm</name>
    <message>
        <source>All done. You're good to go!</source>
        <translation>सब हो गया। अब आप तैयार हैं!</translation>
    </message>
    <message>
        <source>Configuring...</source>
        <translation>कॉन्फ़िगर किया जा रहा है...</translation>
    </message>
    <message>
        <source>Connecting...</source>
        <translation>कनेक्ट किया जा रहा है...</translation>
    </message>
    <message>
        <source>Downloading...</source>
        <translation>डाउनलोड किया जा रहा है...</translation>
    </message>
    <message>
        <source>Welcome!</source>
        <translation>स्वागत है!</translation>
    </message>
    <message>
        <source>Your Network profile is being provisioned</source>
        <translation>आपकी नेटवर्क प्रोफ़ाइल का प्रावधान किया जा रहा है</translation>
    </message>
</context>
<context>
    <name>SelfServiceForm</name>
    <message>
        <source>About</source>
        <translation>परिचय</translation>
    </message>
    <message>
        <source>Back</source>
        <translation>वापस</translation>
    </message>
    <message>
        <source>Send Logs</source>
        <translation>लॉग भेजें</translation>
    </message>
</context>
<context>
    <name>SelfServiceItemForm</name>
    <message>
        <source>Expired</source>
        <translation>समाप्त</translation>
    </message>
</context>
<context>
    <name>StepAreaForm</name>
    <message>
        <source>Configuring profile</source>
        <translation>प्रोफ़ाइल कॉन्फ़िगर हो रही है</translation>
    </message>
    <message>
        <source>Connecting to server</source>
        <translation>सर्वर से कनेक्ट हो रहा है</translation>
    </message>
    <message>
        <source>Downloading profile</source>
        <translation>प्रोफ़ाइल डाउनलोड हो रही है</translation>
    </message>
</context>
</TS>
