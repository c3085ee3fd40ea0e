#include "common/log_archive.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "common/logger/log.h"
#include "common/logger/log_archive.h"
#include "common/service/service_paths.h"
#include "common/utilities/data_folder.h"
#include "common/utilities/errors.h"
#include "common/utilities/file_io.h"

namespace palvine {
namespace {

void ReportRead(const std::string& cause) {
  log::Error(kCannotReadServiceLog);
  log::Error(cause);
}

void ReportCopy(const std::string& cause) {
  log::Error(kCannotCopyServiceLog);
  log::Error(cause);
}

}  // namespace

void CopyServiceLog(const std::string& dataFolder) {
  std::string source = ServiceFile(kServiceLogName);
  struct stat info {};
  if (::stat(source.c_str(), &info) != 0 && errno == ENOENT) {
    log::Error(kServiceLogNotFound);
    return;
  }
  // An unreadable log still replaces the copy, with what could be read.
  std::string cause;
  int in = OpenRegularFile(source, O_RDONLY, 0, cause);
  if (in < 0) ReportRead(cause);
  std::string target = dataFolder + "/" + std::string(kServiceLogName);
  int out = OpenRegularFile(target, O_WRONLY | O_CREAT | O_TRUNC, 0600, cause);
  if (out < 0) {
    ReportCopy(cause);
    if (in >= 0) ::close(in);
    return;
  }
  // Streamed: the service's log can be far larger than is sensible to hold.
  char buffer[65536];
  while (in >= 0) {
    ssize_t n = ::read(in, buffer, sizeof buffer);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      ReportRead(SystemErrorText("read", source, errno));
      break;
    }
    if (!WriteAll(out, buffer, static_cast<size_t>(n))) {
      ReportCopy(SystemErrorText("write", target, errno));
      break;
    }
  }
  if (in >= 0) ::close(in);
  if (::close(out) != 0) ReportCopy(SystemErrorText("close", target, errno));
}

int64_t SendLogs() {
  std::string home = HomeFolder();
  if (home.empty()) {
    log::Error(std::string(kNoHomeFolder) + "$HOME is not defined");
    std::_Exit(1);
  }
  std::string folder = GetUserDataFolder();
  CopyServiceLog(folder);
  return PackLogFolder(folder, home + "/" + std::string(kLogArchiveName)) ? 1 : 0;
}

}  // namespace palvine
