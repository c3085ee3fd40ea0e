// C interface of the log.
#include "palvine.h"

#include <string>

#include "common/logger/log.h"
#include "common/utilities/c_boundary.h"

using palvine::InText;

bool Lib_LogInit(const char* componentName, const char* logFolder) {
  // Init ends the process itself when the log cannot be opened, so reaching the return means
  // success; false comes only from Guarded.
  return palvine::Guarded("Lib_LogInit", false, [&] {
    palvine::log::Init(InText(componentName), InText(logFolder));
    return true;
  });
}

void Lib_Log(const char* sourceFile, int64_t line, const char* message, int64_t level) {
  palvine::Guarded("Lib_Log", [&] {
    std::string text(InText(sourceFile));
    // E.g. "a.c", 17, "hi" gives "a.c:17:hi"; NULL parts read as empty.
    text.append(":").append(std::to_string(line)).append(":").append(InText(message));
    palvine::log::Write(palvine::log::LevelName(level), text, palvine::SourceLocation::current());
  });
}

void Lib_LogClose(void) {
  palvine::Guarded("Lib_LogClose", [] { palvine::log::Close(); });
}
