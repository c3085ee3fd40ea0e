#pragma once
// The data folder in the home folder and the fixed names in it.

#include <string>
#include <string_view>

namespace palvine {

inline constexpr std::string_view kDataFolderName = ".selvo-palvine";
// Ends the name of the single-instance lock file in the data folder.
inline constexpr std::string_view kLockFileSuffix = ".instance-lock";
inline constexpr std::string_view kNoHomeFolder = "Failed locating user's home directory :";
inline constexpr std::string_view kCannotCreateDataFolder = "Failed creating folder in user's home directory : ";
inline constexpr std::string_view kDataFolderRestricted = "Data folder was open to other users, now owner-only: ";
// A file of the data folder that another user could have planted or can
// still write is renamed with this suffix and a time, and made anew.
inline constexpr std::string_view kUntrustedSuffix = ".untrusted-";
inline constexpr std::string_view kUntrustedSetAside = "File another user could write was set aside as ";

// $HOME; empty when unset or empty.
std::string HomeFolder();

// The data folder ~/.selvo-palvine (created 0700 when missing; made 0700 when
// open to others), or the file `name` inside it (plain concatenation). Ends
// the process with status 1 when there is no home folder, the folder cannot
// be created or it belongs to another user.
std::string GetUserDataFolder(std::string_view name = {});

enum class FolderState {
  kMissing,     // left for the caller's own open to fail
  kPrivate,     // the user's own, closed to others
  kMadePrivate  // the user's own, was open to others and is 0700 now
};

// The rule of the data folder for a folder that already exists, applied
// before any file in it is opened: another user's folder ends the process
// with status 1, an own folder open to others is made 0700 (the caller logs
// kDataFolderRestricted). Does not create the folder.
FolderState SecureExistingFolder(const std::string& folder);
// The folder part of a path ("." without a slash).
std::string FolderOfPath(const std::string& path);

// When `path` is another user's (of any kind) or an own regular file that
// others may write, renames it aside (kUntrustedSuffix) so that the caller
// makes a new one, and returns the new name; otherwise the empty text.
std::string SetAsideUntrustedFile(const std::string& path);

// Opens a fixed file of the data folder (OpenRegularFile) after setting an
// untrusted one aside, and only when it is the user's own and closed to
// writers other than the user. The set-aside is logged at WARN, or reported
// through `setAside` when given (for the log, which is not open yet).
int OpenOwnDataFile(const std::string& path, int flags, int mode, std::string& cause,
                    std::string* setAside = nullptr);

}  // namespace palvine
