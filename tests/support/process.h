#pragma once
#include <string>
#include <vector>

namespace palvine::test {

struct ProcessResult {
  int exitCode = -1;
  std::string output;  // standard output
};

// Runs a program (no shell) and waits for it; standard error passes through.
ProcessResult RunProcess(const std::vector<std::string>& argv);

}  // namespace palvine::test
