#include "common/utilities/instance_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>

#include "common/logger/log.h"
#include "common/utilities/data_folder.h"
#include "common/utilities/errors.h"
#include "common/utilities/file_io.h"
#include "common/utilities/unique_fd.h"

namespace palvine {
namespace {

// A stopping instance removes the file between our open and our lock at most
// once per stop; this many replacements in a row means something else is at work.
constexpr int kLockAttempts = 100;

struct LockState {
  std::mutex mutex;
  int fd = -1;  // the held lock file, or -1
};

LockState& State() {
  static LockState state;
  return state;
}

bool WriteAllAt(int fd, std::string_view text, off_t offset) {
  while (!text.empty()) {
    ssize_t n = ::pwrite(fd, text.data(), text.size(), offset);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    text.remove_prefix(static_cast<size_t>(n));
    offset += n;
  }
  return true;
}

bool ReadWholeFile(const std::string& path, std::string& text, std::string& cause) {
  text.clear();
  UniqueFd fd(OpenRegularFile(path, O_RDONLY, 0, cause));
  return fd && ReadAll(fd.get(), path, text, cause);
}

// A params file another user could have written is never taken as a link.
bool ReadOwnFile(const std::string& path, std::string& text, std::string& cause) {
  text.clear();
  UniqueFd fd(OpenOwnDataFile(path, O_RDONLY, 0, cause));
  return fd && ReadAll(fd.get(), path, text, cause);
}

bool WriteWholeFile(const std::string& path, std::string_view text, std::string& cause) {
  // In place rather than by rename: the running window watches this very file.
  // Never into a file another user can read or still holds open.
  UniqueFd fd(OpenOwnDataFile(path, O_WRONLY | O_CREAT | O_TRUNC, 0600, cause));
  if (!fd) return false;
  if (!WriteAllAt(fd.get(), text, 0)) {
    cause = SystemErrorText("write", path, errno);
    return false;
  }
  if (::close(fd.release()) != 0) {
    cause = SystemErrorText("close", path, errno);
    return false;
  }
  return true;
}

// 0 when `path` names the still-linked file open as `fd`, otherwise an errno
// value from looking at the path, or -1 for another file.
int CheckSameFile(int fd, const std::string& path) {
  struct stat held {};
  struct stat named {};
  if (::fstat(fd, &held) != 0) return errno;
  if (held.st_nlink == 0) return -1;
  if (::lstat(path.c_str(), &named) != 0) return errno;
  return held.st_dev == named.st_dev && held.st_ino == named.st_ino ? 0 : -1;
}

}  // namespace

std::string ProgramFileName() {
  std::string_view name = program_invocation_name ? program_invocation_name : "";
  while (name.size() > 1 && name.back() == '/') name.remove_suffix(1);
  auto slash = name.rfind('/');
  if (slash != std::string_view::npos && name.size() > 1) name.remove_prefix(slash + 1);
  return name.empty() ? std::string(".") : std::string(name);
}

std::string LockFilePathIn(std::string_view base) {
  std::string path(base);
  path.append("/").append(kDataFolderName).append("/").append(ProgramFileName()).append(kLockFileSuffix);
  return path;
}

std::string SingleInstance_GetLockFilePath() {
  std::string home = HomeFolder();
  if (home.empty()) return {};
  return LockFilePathIn(home);
}

LockOutcome SingleInstance_Lock(const std::string& lockPath, std::string_view text, std::string& cause) {
  LockState& state = State();
  std::lock_guard guard(state.mutex);
  for (int attempt = 0; attempt < kLockAttempts; ++attempt) {
    // A lock file of another user, and the lock held on it, stands for no
    // instance of ours.
    UniqueFd fd(OpenOwnDataFile(lockPath, O_WRONLY | O_CREAT, 0600, cause));
    if (!fd) return LockOutcome::kFailed;
    int result;
    do {
      result = ::flock(fd.get(), LOCK_EX | LOCK_NB);
    } while (result != 0 && errno == EINTR);
    if (result != 0) {
      int error = errno;
      cause = SystemErrorText("lock", lockPath, error);
      return error == EWOULDBLOCK ? LockOutcome::kBusy : LockOutcome::kFailed;
    }
    // A stopping instance removes the file before it unlocks: a lock won on
    // a removed file guards nothing, so take the one now at the path instead.
    if (CheckSameFile(fd.get(), lockPath) != 0) continue;
    if (!WriteAllAt(fd.get(), text, 0)) {
      cause = SystemErrorText("write", lockPath, errno);
      return LockOutcome::kFailed;
    }
    if (state.fd >= 0) ::close(state.fd);
    state.fd = fd.release();
    return LockOutcome::kLocked;
  }
  cause = "lock " + lockPath + ": the file keeps being replaced";
  return LockOutcome::kFailed;
}

bool SingleInstance_QParams(const std::string& lockPath, std::string_view text, std::string& cause) {
  std::string processId;
  if (!ReadWholeFile(lockPath, processId, cause)) {
    log::Error(std::string(kCannotReadProcessId) + cause);
    return false;
  }
  if (!WriteWholeFile(lockPath + std::string(kParamsFileSuffix), text, cause)) {
    log::Error(std::string(kCannotWriteParams) + cause);
    return false;
  }
  return true;
}

bool SingleInstance_GetParams(const std::string& lockPath, std::string& text, std::string& cause) {
  return ReadOwnFile(lockPath + std::string(kParamsFileSuffix), text, cause);
}

void SingleInstance_Unlock(const std::string& lockPath) {
  LockState& state = State();
  std::lock_guard guard(state.mutex);
  if (state.fd < 0) return;
  // Removed while still locked, so no starter can lock this file and then see
  // it vanish; only the file this process locked is ever removed.
  int check = CheckSameFile(state.fd, lockPath);
  if (check > 0) {
    log::Error(std::string(kCannotRemove) + SystemErrorText("remove", lockPath, check));
  } else if (check < 0) {
    log::Error(std::string(kCannotRemove) + "remove " + lockPath + ": not the locked file");
  } else if (::unlink(lockPath.c_str()) != 0) {
    log::Error(std::string(kCannotRemove) + SystemErrorText("remove", lockPath, errno));
  }
  if (::flock(state.fd, LOCK_UN) != 0) {
    log::Error(std::string(kCannotUnlock) + SystemErrorText("unlock", lockPath, errno));
    return;
  }
  int result = ::close(state.fd);
  state.fd = -1;
  if (result != 0) log::Error(std::string(kCannotClose) + SystemErrorText("close", lockPath, errno));
}

bool SingleInstance_Held() {
  LockState& state = State();
  std::lock_guard guard(state.mutex);
  return state.fd >= 0;
}

}  // namespace palvine
