#pragma once
// The single-instance lock file and its params file in the data folder.

#include <string>
#include <string_view>

#include "common/utilities/data_folder.h"

namespace palvine {

inline constexpr std::string_view kParamsFileSuffix = "-params";

inline constexpr std::string_view kCannotReadProcessId = "Unable to get process Id from file: ";
inline constexpr std::string_view kCannotWriteParams = "unable to create  file with given params";
inline constexpr std::string_view kCannotUnlock = "Unable to unlock file ";
inline constexpr std::string_view kCannotClose = "Unable to  close the file : ";
inline constexpr std::string_view kCannotRemove = "unable to remove the file : ";

enum class LockOutcome {
  kLocked,  // this process holds the lock now
  kBusy,    // another open handle holds it
  kFailed,  // the file could not be opened, locked or written
};

// Last path element of the name the program was started under.
std::string ProgramFileName();
// <base>/.selvo-palvine/<program>.instance-lock
std::string LockFilePathIn(std::string_view base);
// The lock file under the home folder; empty without a home folder.
std::string SingleInstance_GetLockFilePath();

// Opens the lock file (created 0600, never truncated), takes the exclusive
// non-blocking lock and writes `text` at offset 0. On kLocked the handle stays
// open for the life of the instance.
LockOutcome SingleInstance_Lock(const std::string& lockPath, std::string_view text, std::string& cause);
// Replaces the params file's content with `text`; logs its own failures.
bool SingleInstance_QParams(const std::string& lockPath, std::string_view text, std::string& cause);
// Reads the params file.
bool SingleInstance_GetParams(const std::string& lockPath, std::string& text, std::string& cause);
// Removes the lock file, then releases the lock and closes the handle. Does
// nothing when this process holds no lock.
void SingleInstance_Unlock(const std::string& lockPath);
bool SingleInstance_Held();

}  // namespace palvine
