/*
 * Runs a program to completion and collects its standard output through a pipe. The child execs
 * argv[0] with its standard output on the pipe, and the parent reads until end of file, then waits
 * for the exit status.
 */
#include "tests/support/process.h"

#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

namespace palvine::test {

ProcessResult RunProcess(const std::vector<std::string>& argv) {
  ProcessResult result;
  int pipeFds[2];
  if (pipe2(pipeFds, O_CLOEXEC) != 0) return result;
  pid_t pid = fork();
  if (pid == 0) {
    dup2(pipeFds[1], STDOUT_FILENO);
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execv(args[0], args.data());
    // 127 reports a failed exec.
    _exit(127);
  }
  // Closing the write end here lets read reach end of file once the child exits.
  close(pipeFds[1]);
  char buffer[4096];
  ssize_t n;
  while ((n = read(pipeFds[0], buffer, sizeof buffer)) > 0) result.output.append(buffer, static_cast<size_t>(n));
  close(pipeFds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  // A child killed by signal 9 reports 137.
  result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return result;
}

}  // namespace palvine::test
