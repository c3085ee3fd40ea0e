#pragma once
// The engine log opened in a temporary folder, read back line by line.

#include <string>
#include <string_view>
#include <vector>

#include "tests/support/test_support.h"

namespace palvine::test {

class LogCapture {
 public:
  LogCapture();   // opens ui.log in a fresh folder
  ~LogCapture();  // closes the log
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  // The "[LEVEL]:message" part of every line written since the last call.
  std::vector<std::string> Take();
  const std::string& path() const { return path_; }

 private:
  TempDir dir_;
  std::string path_;
  size_t offset_ = 0;
};

// A line as Take() gives it: the level tag, then the message (in one or
// two parts).
std::string Info(std::string_view text, std::string_view more = {});
std::string Warn(std::string_view text, std::string_view more = {});
std::string Erro(std::string_view text, std::string_view more = {});

}  // namespace palvine::test
