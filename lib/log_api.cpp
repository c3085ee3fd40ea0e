// C interface of the log.
#include "palvine.h"

#include <string>

#include "common/logger/log.h"
#include "common/utilities/out_text.h"

using palvine::InText;

bool Lib_LogInit(const char* componentName, const char* logFolder) {
  palvine::log::Init(InText(componentName), InText(logFolder));
  return true;
}

void Lib_Log(const char* sourceFile, int64_t line, const char* message, int64_t level) {
  std::string text(InText(sourceFile));
  text.append(":").append(std::to_string(line)).append(":").append(InText(message));
  palvine::log::Write(palvine::log::LevelName(level), text, palvine::SourceLocation::current());
}

void Lib_LogClose(void) { palvine::log::Close(); }
