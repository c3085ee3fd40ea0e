#pragma once
// Child processes for test peers, and environment settings scoped to a test.

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace palvine::test {

// Sets (or, with nullopt, removes) an environment variable; the old state
// comes back at scope end.
class ScopedEnv {
 public:
  ScopedEnv(std::string name, std::optional<std::string> value);
  ~ScopedEnv();
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  std::string name_;
  std::optional<std::string> old_;
};

// One child process, ended (SIGTERM, then SIGKILL) at scope end.
class PeerProcess {
 public:
  PeerProcess() = default;
  ~PeerProcess();
  PeerProcess(const PeerProcess&) = delete;
  PeerProcess& operator=(const PeerProcess&) = delete;

  // argv[0] is a path. Standard output goes to a pipe read by ReadLine when
  // `pipeStdout` is set, otherwise with standard error to `logFile`. The
  // child inherits the current environment. Throws when it cannot start.
  void Start(const std::vector<std::string>& argv, const std::string& logFile = "/dev/null",
             bool pipeStdout = false);
  // The next line of the piped standard output, without its end; nullopt
  // when none arrives within the time.
  std::optional<std::string> ReadLine(std::chrono::milliseconds within = std::chrono::seconds(10));
  bool Running();
  void Stop();
  pid_t pid() const { return pid_; }

 private:
  pid_t pid_ = -1;
  int stdout_ = -1;
  std::string pending_;
};

// Polls `ready` every 10 ms until it holds or the time is over.
bool WaitFor(const std::function<bool()>& ready, std::chrono::milliseconds within = std::chrono::seconds(10));

}  // namespace palvine::test
