/*
 * Passes the window's messages to the engine's log through Lib_Log, in the local 8-bit encoding.
 */
#include "applog.h"

#include "palvine.h"

Q_LOGGING_CATEGORY(lcWindow, "palvine.window", QtWarningMsg)

void appLog(const char* source, int line, const QString& message, int level) {
  const QByteArray text = message.toLocal8Bit();
  Lib_Log(source, line, text.constData(), level);
}
