/*
 * Reads the engine log in a temporary folder a piece at a time, cutting each new line to its level
 * tag and message; Info, Warn and Erro build lines in that same form for comparison.
 */
#include "tests/support/log_capture.h"

#include "common/logger/log.h"

namespace palvine::test {

LogCapture::LogCapture() : path_(dir_ / "ui.log") {
  log::Init("ui", dir_.path());
  // Sets offset_ past whatever Init wrote, so a test's first Take returns only later lines.
  Take();
}

LogCapture::~LogCapture() { log::Close(); }

std::vector<std::string> LogCapture::Take() {
  std::string text = ReadFile(path_);
  std::vector<std::string> lines;
  for (const auto& line : SplitLines(text.substr(offset_))) {
    size_t at = line.find(": [");
    // Drops everything up to ": ", so "prefix: [INFO]:ready" becomes "[INFO]:ready"; a line
    // without ": [" stays whole.
    lines.push_back(at == std::string::npos ? line : line.substr(at + 2));
  }
  offset_ = text.size();
  return lines;
}

std::string Info(std::string_view text, std::string_view more) {
  return "[INFO]:" + std::string(text) + std::string(more);
}
std::string Warn(std::string_view text, std::string_view more) {
  return "[WARN]:" + std::string(text) + std::string(more);
}
std::string Erro(std::string_view text, std::string_view more) {
  return "[ERRO]:" + std::string(text) + std::string(more);
}

}  // namespace palvine::test
