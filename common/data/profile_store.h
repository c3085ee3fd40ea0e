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
// WARN + the index: the profile a position named is no longer stored.
inline constexpr std::string_view kListChanged = "Profile list changed since it was read, no profile at index : ";
// WARN + the URL a save did not give the profile.
inline constexpr std::string_view kConfigUrlKept = "Configuration URL kept, another stored profile holds it : ";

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

// Positions name the list as this process last showed it to its caller:
// another process may have changed the store since. The listing and the
// count remember the list they read; this process's own saves, deletes and
// marks change the remembered list as they change the store.
void VisitListedProfiles(const std::function<void(const std::vector<PalvineProfile>&, uint64_t generation)>& visit);
int64_t GetListedProfileCount();

// Whether two records are one stored profile: the whole record but its
// revoked mark, which another process may set at any time.
bool SameStoredProfile(const PalvineProfile& a, const PalvineProfile& b);

enum class PositionLookup { Found, OutOfRange, Changed };
// The stored profile that the remembered list holds at `index`, found in the
// store as it stands now, wherever it stands; Changed when it is gone. A
// process that has not listed yet names the store as it stands. `occurrence`
// tells it from the entries alike to it (SameStoredProfile): how many of
// them stand before it.
PositionLookup FindListedProfile(int64_t index, PalvineProfile& out, size_t* occurrence = nullptr);

// Whether saving `current` replaces the stored entry `stored`: one of its
// configuration URL or access token.
bool SaveReplaces(const PalvineProfile& stored, const PalvineProfile& current);

// Saves the working profile in place of the stored ones of its configuration
// URL or access token (SaveReplaces), else as a new entry. A replaced entry takes the
// configuration URL the service named unless another stored profile holds it.
bool SaveCurrentProfile();
// Removes the very entry an operation found: the `occurrence`-th (0 the
// first) of the stored entries alike to `stored` (SameStoredProfile).
bool DeleteCurrentProfile(const PalvineProfile& stored, size_t occurrence);
// Sets or clears the revoked mark of the profile at `index` (as
// FindListedProfile finds it) and saves the store.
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
