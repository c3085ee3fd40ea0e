/*
 * Builds the log archive: CopyServiceLog streams the local service's log into the data folder, and
 * SendLogs then packs that folder into an archive in the home folder. Copy failures are only
 * logged, so the archive is still built from whatever logs exist.
 */
#include "common/log_archive.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "common/logger/log.h"
#include "common/logger/log_zip.h"
#include "common/service/service_paths.h"
#include "common/utilities/data_folder.h"
#include "common/utilities/errors.h"
#include "common/utilities/file_io.h"
#include "common/utilities/unique_fd.h"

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
  // Only a missing log stops the copy; other stat errors are left for the open below to report.
  if (::stat(source.c_str(), &info) != 0 && errno == ENOENT) {
    log::Error(kServiceLogNotFound);
    return;
  }
  // An unreadable log still replaces the copy, with what could be read.
  std::string cause;
  UniqueFd in(OpenRegularFile(source, O_RDONLY, 0, cause));
  if (!in) ReportRead(cause);
  std::string target = dataFolder + "/" + std::string(kServiceLogName);
  // The copy is truncated even when the source could not be opened, so it ends up empty.
  UniqueFd out(OpenRegularFile(target, O_WRONLY | O_CREAT | O_TRUNC, 0600, cause));
  if (!out) {
    ReportCopy(cause);
    return;
  }
  // Streamed: the service's log can be far larger than is sensible to hold.
  if (in) {
    auto copy = [&](std::string_view piece) {
      if (WriteAll(out.get(), piece)) return true;
      ReportCopy(SystemErrorText("write", target, errno));
      return false;
    };
    if (ReadPieces(in.get(), source, copy, cause) == ReadEnd::Failed) ReportRead(cause);
  }
  // The close is checked because an error in writing the data may only show up there.
  if (::close(out.release()) != 0) ReportCopy(SystemErrorText("close", target, errno));
}

int64_t SendLogs() {
  std::string home = HomeFolder();
  if (home.empty()) {
    log::Error(std::string(kNoHomeFolder) + "$HOME is not defined");
    std::_Exit(1);
  }
  std::string folder = GetUserDataFolder();
  CopyServiceLog(folder);
  // Gives 1 when PackLogFolder succeeds and 0 otherwise.
  return PackLogFolder(folder, home + "/" + std::string(kLogArchiveName)) ? 1 : 0;
}

}  // namespace palvine
