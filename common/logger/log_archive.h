#pragma once
// Packing the log folder into a ZIP archive.

#include <string>
#include <string_view>

namespace palvine {

// A file is packed when its name holds one of these...
inline constexpr std::string_view kLogNameMarkers[] = {".log", ".old"};
// ...unless it is a secret or an instance file, whatever else its name holds:
// certificates and keys, the profile store and its backups, the storage key.
inline constexpr std::string_view kSecretNameSuffixes[] = {"-ca.pem", "-user.pem", "-key.pem", "-key.p12"};
inline constexpr std::string_view kStoreNamePrefix = "profiles.wyqdata";
inline constexpr std::string_view kStorageKeyName = "rsa_key.pem";

// Whether an entry of this base name belongs in the archive.
bool IsArchivedLogName(std::string_view baseName);

// Writes `archivePath` (mode 0600, through a temporary file and a rename)
// holding, deflated, every log of `folder` and its subfolders, walked in
// lexical order and named relative to the folder's parent. Only regular files
// are packed. False when the walk failed (the archive then holds the entries
// before the failure) or no archive could be written.
bool PackLogFolder(const std::string& folder, const std::string& archivePath);

}  // namespace palvine
