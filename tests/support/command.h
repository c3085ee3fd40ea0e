#pragma once
// Runs a real program (the openssl command line and the like) from a test.

#include <string>
#include <vector>

namespace palvine::test {

struct CommandResult {
  int status = -1;     // exit status, -1 when it did not exit normally
  std::string output;  // standard output and standard error, interleaved
};

// Runs argv[0] from PATH with the arguments, no shell; standard input is /dev/null.
CommandResult RunCommand(const std::vector<std::string>& argv);

}  // namespace palvine::test
