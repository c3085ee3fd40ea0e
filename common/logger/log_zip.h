#pragma once
// Packing the log folder into a ZIP archive.

#include <string>
#include <string_view>

#include "common/utilities/data_folder.h"

namespace palvine {

// A file is packed when its name holds one of these...
inline constexpr std::string_view kLogNameMarkers[] = {".log", ".old"};
// ...unless its name holds any of these, whatever else it holds: certificates
// and keys, the profile store and its backups, the storage key and the
// instance files. Matched anywhere in the name so that a backup or a leftover
// temporary copy of a secret is left out as well.
inline constexpr std::string_view kSecretNameParts[] = {
    "-ca.pem", "-user.pem", "-key.pem", "-key.p12", "profiles.wyqdata", "rsa_key.pem", kLockFileSuffix};

// Whether an entry of this base name belongs in the archive.
bool IsArchivedLogName(std::string_view baseName);

// Writes `archivePath` (mode 0600, through a temporary file and a rename)
// holding, deflated, every log of `folder` and its subfolders, walked in
// lexical order and named relative to the folder's parent. A matching folder
// gets an entry without data; symbolic links, FIFOs, sockets and devices are
// never packed. False when the walk failed (the archive then holds the entries
// before the failure) or no archive could be written.
bool PackLogFolder(const std::string& folder, const std::string& archivePath);

}  // namespace palvine
