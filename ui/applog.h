// The window's lines in the engine's log: "<source>:<line>:<message>".
#ifndef APPLOG_H
#define APPLOG_H

#include <QLoggingCategory>
#include <QString>

// Log levels of Lib_Log.
constexpr int kLogInfo = 0;
constexpr int kLogWarning = 1;
constexpr int kLogError = 2;

// Hands the message to the engine in the local 8-bit encoding.
void appLog(const char* source, int line, const QString& message, int level);

// The window's trace on standard error (screens shown, announcements, the
// add's start and end): off unless enabled, e.g. with
// QT_LOGGING_RULES="palvine.window.debug=true".
Q_DECLARE_LOGGING_CATEGORY(lcWindow)

#endif  // APPLOG_H
