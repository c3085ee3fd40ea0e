/*
 * Runs test peers as child processes and scopes environment changes. PeerProcess::Start spawns the
 * child with posix_spawn. Its standard output goes either to a pipe, which ReadLine drains line by
 * line through pending_, or together with standard error to a log file. Stop is run by the
 * destructor and at the start of Start: it sends SIGTERM, waits up to three seconds through
 * WaitFor, then sends SIGKILL and reaps the child. ScopedEnv saves a variable's state when built
 * and restores or removes it when destroyed.
 */
#include "tests/support/peer_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace palvine::test {

ScopedEnv::ScopedEnv(std::string name, std::optional<std::string> value) : name_(std::move(name)) {
  // old_ stays empty when the variable was unset, so the destructor removes it rather than setting
  // it to an empty value.
  if (const char* old = std::getenv(name_.c_str())) old_ = old;
  if (value) {
    setenv(name_.c_str(), value->c_str(), 1);
  } else {
    unsetenv(name_.c_str());
  }
}

ScopedEnv::~ScopedEnv() {
  if (old_) {
    setenv(name_.c_str(), old_->c_str(), 1);
  } else {
    unsetenv(name_.c_str());
  }
}

PeerProcess::~PeerProcess() { Stop(); }

void PeerProcess::Start(const std::vector<std::string>& argv, const std::string& logFile, bool pipeStdout) {
  // Stopping first means a restarted object never keeps the earlier child or its pipe.
  Stop();
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  int pipeFds[2] = {-1, -1};
  if (pipeStdout) {
    // Both ends are close-on-exec; the dup2 onto standard output gives the child a copy without
    // that flag, so it keeps only descriptor 1.
    if (pipe2(pipeFds, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, logFile.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
  } else {
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, logFile.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    // Standard output is opened before standard error is duplicated from it; the actions run in
    // the order they were added.
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
  }
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);

  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid = -1;
  int result = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // The parent's write end must be closed, or ReadLine would never see end of file after the child
  // exits.
  if (pipeStdout) close(pipeFds[1]);
  if (result != 0) {
    if (pipeStdout) close(pipeFds[0]);
    throw std::runtime_error("cannot start " + argv[0] + ": " + std::strerror(result));
  }
  pid_ = pid;
  stdout_ = pipeFds[0];
  pending_.clear();
}

std::optional<std::string> PeerProcess::ReadLine(std::chrono::milliseconds within) {
  auto deadline = std::chrono::steady_clock::now() + within;
  for (;;) {
    // A complete buffered line is served before anything more is read; bytes after the newline
    // wait for the next call.
    size_t end = pending_.find('\n');
    if (end != std::string::npos) {
      std::string line = pending_.substr(0, end);
      pending_.erase(0, end + 1);
      return line;
    }
    if (stdout_ < 0) return std::nullopt;
    // The remaining time is recomputed on every round, so the whole call stays within `within`
    // however many reads it takes.
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return std::nullopt;
    pollfd wait{stdout_, POLLIN, 0};
    int ready = poll(&wait, 1, static_cast<int>(left.count()));
    // A signal that interrupts poll restarts the wait with the time still left.
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return std::nullopt;
    char buffer[512];
    ssize_t n = read(stdout_, buffer, sizeof buffer);
    // End of file or a read error gives nullopt; a partial line without a newline stays in
    // pending_.
    if (n <= 0) return std::nullopt;
    pending_.append(buffer, static_cast<size_t>(n));
  }
}

bool PeerProcess::Running() {
  if (pid_ <= 0) return false;
  int status = 0;
  // Once the child is reaped, pid_ is cleared, so later calls return false without waiting again.
  if (waitpid(pid_, &status, WNOHANG) == pid_) {
    pid_ = -1;
    return false;
  }
  return true;
}

void PeerProcess::Stop() {
  if (pid_ > 0) {
    kill(pid_, SIGTERM);
    bool ended = WaitFor(
        [this] {
          int status = 0;
          return waitpid(pid_, &status, WNOHANG) == pid_;
        },
        std::chrono::seconds(3));
    if (!ended) {
      kill(pid_, SIGKILL);
      int status = 0;
      waitpid(pid_, &status, 0);
    }
    pid_ = -1;
  }
  if (stdout_ >= 0) {
    close(stdout_);
    stdout_ = -1;
  }
}

// `ready` is checked before the deadline, so a condition that already holds returns true even with
// zero time.
bool WaitFor(const std::function<bool()>& ready, std::chrono::milliseconds within) {
  auto deadline = std::chrono::steady_clock::now() + within;
  for (;;) {
    if (ready()) return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

}  // namespace palvine::test
