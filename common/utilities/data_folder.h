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

// $HOME; empty when unset or empty.
std::string HomeFolder();

// The data folder ~/.selvo-palvine (created 0700 when missing; made 0700 when
// open to others), or the file `name` inside it (plain concatenation). Ends
// the process with status 1 when there is no home folder, the folder cannot
// be created or it belongs to another user.
std::string GetUserDataFolder(std::string_view name = {});

}  // namespace palvine
