/*
 * Keeps one running instance: StartInstance takes the lock file or, when another process holds it,
 * hands this process's argument over through the params file beside it. GetParamsFromOtherInstance
 * lets the holder read that argument back, and StopInstance releases the lock. Before the lock or
 * params file is opened, the folder that holds them is made private.
 */
#include "common/instance.h"

#include <unistd.h>

#include <cstdlib>

#include "common/logger/log.h"
#include "common/utilities/data_folder.h"
#include "common/utilities/instance_lock.h"

namespace palvine {
namespace {

constexpr std::string_view kHomeNotDefined = "$HOME is not defined";

// Before the lock or params file is opened: a folder open to others lets
// them plant both.
void SecureFolderOf(const std::string& path) {
  std::string folder = FolderOfPath(path);
  if (SecureExistingFolder(folder) == FolderState::kMadePrivate)
    log::Warn(std::string(kDataFolderRestricted) + folder);
}

}  // namespace

// Gives 0 only when the lock was taken and an empty params file written; a failed empty write
// gives 1 although the lock is held.
int64_t StartInstance(std::string_view lockPath, std::string_view argument) {
  std::string path(lockPath);
  if (path.empty()) {
    path = SingleInstance_GetLockFilePath();
    if (path.empty()) {
      log::Error(std::string(kNoHomeForInstance) + std::string(kHomeNotDefined));
      std::_Exit(1);
    }
  }
  SecureFolderOf(path);
  std::string cause;
  LockOutcome outcome = SingleInstance_Lock(path, std::to_string(::getpid()), cause);
  if (outcome == LockOutcome::kLocked) {
    if (!SingleInstance_QParams(path, {}, cause)) {
      log::Warn(std::string(kDummyParamsFailed) + cause);
      return 1;
    }
    return 0;
  }
  // Any outcome other than kLocked goes on to hand over the argument; with no argument, nothing is
  // written and 1 is returned.
  if (outcome == LockOutcome::kFailed) log::Error(std::string(kLockFailed) + cause);
  if (argument.empty()) {
    log::Info(kNoParamsAborting);
    return 1;
  }
  if (!SingleInstance_QParams(path, argument, cause)) log::Warn(std::string(kUpdateParamsFailed) + cause);
  return 1;
}

void StopInstance(std::string_view lockPath) {
  // Only the process holding the lock releases it.
  if (!SingleInstance_Held()) return;
  std::string path(lockPath);
  // A missing home folder is logged, and the lock path is then built under TMPDIR, or /tmp when
  // TMPDIR is unset or empty, so unlocking still runs.
  if (path.empty()) {
    std::string base = HomeFolder();
    if (base.empty()) {
      log::Error(std::string(kNoHomeForInstance) + std::string(kHomeNotDefined));
      const char* temp = std::getenv("TMPDIR");
      base = temp != nullptr && *temp != '\0' ? temp : "/tmp";
    }
    path = LockFilePathIn(base);
  }
  SingleInstance_Unlock(path);
}

std::string GetParamsFromOtherInstance() {
  std::string path = SingleInstance_GetLockFilePath();
  std::string text;
  // Preset so that an empty lock path logs the missing-home text as its cause.
  std::string cause(kHomeNotDefined);
  if (!path.empty()) SecureFolderOf(path);
  if (path.empty() || !SingleInstance_GetParams(path, text, cause)) {
    log::Error(std::string(kParamsReadFailed) + cause);
    log::Warn(std::string(kNoParamsFromOther) + cause);
    return {};
  }
  return text;
}

std::string GetParamsFilePath() {
  std::string path = SingleInstance_GetLockFilePath();
  if (path.empty()) {
    log::Error(kNoLockFilePath);
    return {};
  }
  return path + std::string(kParamsFileSuffix);
}

}  // namespace palvine
