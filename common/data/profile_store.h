#pragma once
// The profile store: every provisioned profile, in memory and in the
// encrypted file ~/.selvo-palvine/profiles.wyqdata.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "common/data/records.h"
#include "common/utilities/secure_bytes.h"

namespace palvine {

inline constexpr std::string_view kStoreFileName = "profiles.wyqdata";
inline constexpr std::string_view kUnreadableSuffix = ".unreadable-";
// The store file's name followed by this names the lock file that every
// change of the store holds, across processes.
inline constexpr std::string_view kStoreLockSuffix = ".lock";

// Log texts.
inline constexpr std::string_view kNoProfilesExist = "No profiles exist";
inline constexpr std::string_view kCantReadFile = "Cant read file :";
inline constexpr std::string_view kDecryptionError = "Decryption error :";
inline constexpr std::string_view kLegacyDetected = "Detected legacy encryption format, migrating file: ";
inline constexpr std::string_view kMigrationFailed = "Failed to migrate file automatically: ";
inline constexpr std::string_view kErrorReadingProfiles = "Error reading profiles data :";
inline constexpr std::string_view kCorruptJson = "Corrupt Json data in profile";
inline constexpr std::string_view kLegacyConversionError = "json conversion error (legacy path):";
inline constexpr std::string_view kLegacyNormalized = "Legacy fallback: normalized plaintext token fields to base64";
inline constexpr std::string_view kLegacyNoNormalization = "Legacy fallback engaged; no token normalization needed";
inline constexpr std::string_view kLegacyRemarshalFailed = "Failed re-marshal legacy data:";
inline constexpr std::string_view kLegacyFinalFailed = "Failed final unmarshal legacy data:";
inline constexpr std::string_view kCouldNotConvert = " Could not convert data to json :";
inline constexpr std::string_view kFailedProtecting = "failed protecting";
inline constexpr std::string_view kFailedWriting = "Failed writing to file :";
inline constexpr std::string_view kErrorSaving = "Error Saving Profile Data";
inline constexpr std::string_view kProfileDataUpdated = "Profile data updated";
inline constexpr std::string_view kNoDeletionCriteria = "No deletion criteria found";
inline constexpr std::string_view kFailedFindingProfile = " Failed finding profile with detail: ";
inline constexpr std::string_view kFailedSavingData = "Failed saving data to file :  ";
inline constexpr std::string_view kRemovedProfile = " Removed Profile with detail: ";
inline constexpr std::string_view kInvalidProfileIndex = "Invalid profile index";
inline constexpr std::string_view kFailedToSaveProfile = "Failed to save profile data: ";
inline constexpr std::string_view kUnreadableMovedAside = "Unreadable profile store kept as ";
inline constexpr std::string_view kUnreadableNotMoved = "Unreadable profile store could not be kept aside: ";

// Data folder + "/profiles.wyqdata".
std::string StoreFilePath();

// Reloads the in-memory list when the store file changed on disk.
void syncDataFile();
int64_t GetProfileCount();
// A copy of the stored profile; an empty profile when index is out of range.
PalvineProfile GetProfileByIndex(int64_t index);
// Runs `visit` on the synchronised list while no save can change it. The
// generation changes whenever the list in memory changes.
void VisitProfiles(const std::function<void(const std::vector<PalvineProfile>&, uint64_t generation)>& visit);

bool SaveCurrentProfile();
bool DeleteCurrentProfile();
bool RevokeCurrentProfile(int64_t index, bool revoked);

// Encrypts and writes the plaintext (temporary file, fsync, rename).
bool SaveDataToFile(const SecureBytes& plaintext, const std::string& path, std::string& error);
// Reads and decrypts the store file, migrating a legacy one.
bool LoadDataFromFile(const std::string& path, SecureBytes& plaintext, std::string& error);

// Decodes a decrypted store: as the list of profiles, else through the legacy
// normalisation of plain-text token fields. Logs as a load does.
bool DecodeStorePlaintext(const SecureBytes& plaintext, std::vector<PalvineProfile>& out);

// The canonical-base64 test of the legacy normalisation.
bool isCanonicalBase64(std::string_view text);

// Forgets the in-memory list, as at process start (tests only).
void ResetProfileStoreForTesting();

}  // namespace palvine
