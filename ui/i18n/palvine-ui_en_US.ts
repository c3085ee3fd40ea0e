<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US" sourcelanguage="en_US">
<context>
    <name>AboutScreenForm</name>
    <message>
        <source>About</source>
        <translation>About</translation>
    </message>
    <message>
        <source>Back</source>
        <translation>Back</translation>
    </message>
    <message>
        <source>EULA</source>
        <translation>EULA</translation>
    </message>
    <message>
        <source>Privacy Policy</source>
        <translation>Privacy Policy</translation>
    </message>
    <message>
        <source>Version %1</source>
        <translation>Version %1</translation>
    </message>
    <message>
        <source>All rights reserved.
Copyright © 2025 Morvantine</source>
        <translation>All rights reserved.
Copyright © 2025 Morvantine</translation>
    </message>
</context>
<context>
    <name>ConfirmationForm</name>
    <message>
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Delete</translation>
    </message>
    <message>
        <source>Delete Profile?</source>
        <translation>Delete Profile?</translation>
    </message>
</context>
<context>
    <name>ConfirmationForm2</name>
    <message>
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>InitialScreenForm</name>
    <message>
        <source>Don't set it up</source>
        <translation>Don't set it up</translation>
    </message>
    <message>
        <source>Network Profile</source>
        <translation>Network Profile</translation>
    </message>
    <message>
        <source>Set up network profile</source>
        <translation>Set up network profile</translation>
    </message>
</context>
<context>
    <name>MainWindow</name>
    <message>
        <source>%1 Logs</source>
        <translation>%1 Logs</translation>
    </message>
    <message>
        <source>Application Logs Attached</source>
        <translation>Application Logs Attached</translation>
    </message>
    <message>
        <source>Error occurred in an attempt to send.\nDo you want to save logs as zip to send later ?</source>
        <translation>Error occurred in an attempt to send.\nDo you want to save logs as zip to send later ?</translation>
    </message>
    <message>
        <source>The logs could not be saved to %1.</source>
        <translation>The logs could not be saved to %1.</translation>
    </message>
    <message>
        <source>The list of network profiles has changed. Please try again.</source>
        <translation>The list of network profiles has changed. Please try again.</translation>
    </message>
    <message>
        <source>Unable to delete the network profile. Please try again later.</source>
        <translation>Unable to delete the network profile. Please try again later.</translation>
    </message>
</context>
<context>
    <name>NoProfilesForm</name>
    <message>
        <source>Contact your Administrator for provisioning link</source>
        <translation>Contact your Administrator for provisioning link</translation>
    </message>
    <message>
        <source>No network profiles configured</source>
        <translation>No network profiles configured</translation>
    </message>
</context>
<context>
    <name>ProcessingScreenForm</name>
    <message>
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Retry</source>
        <translation>Retry</translation>
    </message>
</context>
<context>
    <name>ProfileItemForm</name>
    <message>
        <source>Delete</source>
        <translation>Delete</translation>
    </message>
    <message>
        <source>Expires on %1</source>
        <translation>Expires on %1</translation>
    </message>
    <message>
        <source>Last updated: %1</source>
        <translation>Last updated: %1</translation>
    </message>
    <message>
        <source>Last updated: %1 days ago</source>
        <translation>Last updated: %1 days ago</translation>
    </message>
    <message>
        <source>Last updated: %1 weeks ago</source>
        <translation>Last updated: %1 weeks ago</translation>
    </message>
    <message>
        <source>Last updated: 1 week ago</source>
        <translation>Last updated: 1 week ago</translation>
    </message>
    <message>
        <source>Last updated: today</source>
        <translation>Last updated: today</translation>
    </message>
    <message>
        <source>Last updated: yesterday</source>
        <translation>Last updated: yesterday</translation>
    </message>
    <message>
        <source>Refresh</source>
        <translation>Refresh</translation>
    </message>
    <message>
        <source>Refresh?</source>
        <translation>Refresh?</translation>
    </message>
</context>
<context>
    <name>ProfileScreenForm</name>
    <message>
        <source>About</source>
        <translation>About</translation>
    </message>
    <message>
        <source>Network Profiles</source>
        <translation>Network Profiles</translation>
    </message>
    <message>
        <source>Send Logs</source>
        <translation>Send Logs</translation>
    </message>
</context>
<context>
    <name>ProgressAreaFailedForm</name>
    <message>
        <source>Attention!</source>
        <translation>Attention!</translation>
    </message>
    <message>
        <source>Click Retry to set up the network profile</source>
        <translation>Click Retry to set up the network profile</translation>
    </message>
    <message>
        <source>Error encountered while connecting to server</source>
        <translation>Error encountered while connecting to server</translation>
    </message>
    <message>
        <source>Send Logs</source>
        <translation>Send Logs</translation>
    </message>
</context>
<context>
    <name>ProgressAreaForm</name>
    <message>
        <source>All done. You're good to go!</source>
        <translation>All done. You're good to go!</translation>
    </message>
    <message>
        <source>Configuring...</source>
        <translation>Configuring...</translation>
    </message>
    <message>
        <source>Connecting...</source>
        <translation>Connecting...</translation>
    </message>
    <message>
        <source>Downloading...</source>
        <translation>Downloading...</translation>
    </message>
    <message>
        <source>Welcome!</source>
        <translation>Welcome!</translation>
    </message>
    <message>
        <source>Your Network profile is being provisioned</source>
        <translation>Your Network profile is being provisioned</translation>
    </message>
</context>
<context>
    <name>SelfServiceForm</name>
    <message>
        <source>About</source>
        <translation>About</translation>
    </message>
    <message>
        <source>Back</source>
        <translation>Back</translation>
    </message>
    <message>
        <source>Send Logs</source>
        <translation>Send Logs</translation>
    </message>
</context>
<context>
    <name>SelfServiceItemForm</name>
    <message>
        <source>Expired</source>
        <translation>Expired</translation>
    </message>
</context>
<context>
    <name>StepAreaForm</name>
    <message>
        <source>Configuring profile</source>
        <translation>Configuring profile</translation>
    </message>
    <message>
        <source>Connecting to server</source>
        <translation>Connecting to server</translation>
    </message>
    <message>
        <source>Downloading profile</source>
        <translation>Downloading profile</translation>
    </message>
</context>
</TS>
