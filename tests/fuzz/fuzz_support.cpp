#include "tests/fuzz/fuzz_support.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "common/logger/log.h"

namespace palvine::fuzz {

void Fail(const char* condition, const char* file, int line) {
  std::fprintf(stderr, "%s:%d: property broken: %s\n", file, line, condition);
  std::abort();
}

}  // namespace palvine::fuzz

// With the log closed, engine lines go to standard output without a time
// stamp, which scripts/fuzz discards (-close_fd_mask=1): the rejections the
// engine logs would otherwise drown libFuzzer's own report. Closing writes
// its own two lines to standard error, which are kept out of the report too.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  int saved = ::dup(STDERR_FILENO);
  int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (saved >= 0 && null >= 0) ::dup2(null, STDERR_FILENO);
  palvine::log::Close();
  if (saved >= 0 && null >= 0) ::dup2(saved, STDERR_FILENO);
  if (null >= 0) ::close(null);
  if (saved >= 0) ::close(saved);
  return 0;
}
