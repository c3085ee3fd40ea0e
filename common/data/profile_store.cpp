#include "common/data/profile_store.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <algorithm>
#include <ctime>
#include <mutex>
#include <optional>

#include "common/data/engine_state.h"
#include "common/logger/log.h"
#include "common/utilities/base64.h"
#include "common/utilities/data_folder.h"
#include "common/utilities/encryption.h"
#include "common/utilities/errors.h"
#include "common/utilities/file_io.h"
#include "common/utilities/json_codec.h"
#include "common/utilities/unique_fd.h"

namespace palvine {
namespace {

std::string Str(std::string_view a, std::string_view b) {
  std::string s(a);
  s.append(b);
  return s;
}

struct StoreState {
  // storeFileMutex: guards the file and, beyond that, the in-memory list and
  // lastModTime, which the window's thread reads while a background add saves.
  std::mutex storeFileMutex;
  std::vector<PalvineProfile> savedProfiles;
  uint64_t generation = 0;  // bumped at every change of savedProfiles
  // The list as this process last showed it (listing or count), with its own
  // changes since; empty until it first lists.
  std::optional<std::vector<PalvineProfile>> listedProfiles;
  uint64_t listedGeneration = 0;  // the generation listedProfiles last copied
  std::optional<timespec> lastModTime;  // empty: the next sync loads
  // Set when the last load could not read the file, so a save must not
  // overwrite it: the store and storage key as they were then. While both stay
  // so, a count or list does not decrypt and log the same failure again.
  std::optional<std::string> failedStamp;
};

StoreState& Store() {
  static StoreState* state = new StoreState();
  return *state;
}

// How many StoreFileLocks this thread holds: a load inside a save must not
// wait for the lock the save already holds.
thread_local int tStoreLockDepth = 0;

// The exclusive lock of the store between processes of the user, held across
// re-reading, changing and writing the store so that no process writes over
// a change it never read. Released when the descriptor closes, also when the
// process dies.
class StoreFileLock {
 public:
  StoreFileLock() = default;
  StoreFileLock(const StoreFileLock&) = delete;
  StoreFileLock& operator=(const StoreFileLock&) = delete;
  ~StoreFileLock() {
    if (taken_) --tStoreLockDepth;
    if (fd_ >= 0) ::close(fd_);
  }

  // Blocks until the lock is held; false with `cause` when the lock file
  // cannot be opened or locked.
  bool Take(std::string& cause) {
    if (tStoreLockDepth == 0) {
      std::string path = StoreFilePath() + std::string(kStoreLockSuffix);
      UniqueFd fd(OpenOwnDataFile(path, O_RDWR | O_CREAT, 0600, cause));
      if (!fd) return false;
      int result;
      do {
        result = ::flock(fd.get(), LOCK_EX);
      } while (result != 0 && errno == EINTR);
      if (result != 0) {
        cause = SystemErrorText("lock", path, errno);
        return false;
      }
      fd_ = fd.release();
    }
    ++tStoreLockDepth;
    taken_ = true;
    return true;
  }

 private:
  int fd_ = -1;  // only in the outermost holder of this thread
  bool taken_ = false;
};

bool SameTime(const std::optional<timespec>& a, const timespec& b) {
  return a.has_value() && a->tv_sec == b.tv_sec && a->tv_nsec == b.tv_nsec;
}

enum class StatResult { Exists, Missing, Failed };

StatResult StatStore(const std::string& path, timespec& modified) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return errno == ENOENT ? StatResult::Missing : StatResult::Failed;
  modified = info.st_mtim;
  return StatResult::Exists;
}

// Identity and change marks of the store and of the storage key.
std::string StoreStamp(const std::string& path) {
  std::string stamp;
  for (const std::string& file : {path, GetUserDataFolder(encryption::kKeyFileName)}) {
    struct stat info {};
    if (::lstat(file.c_str(), &info) != 0) {
      stamp.append("-|");
      continue;
    }
    for (auto value : {static_cast<long long>(info.st_dev), static_cast<long long>(info.st_ino),
                       static_cast<long long>(info.st_size), static_cast<long long>(info.st_mode),
                       static_cast<long long>(info.st_uid), static_cast<long long>(info.st_mtim.tv_sec),
                       static_cast<long long>(info.st_mtim.tv_nsec), static_cast<long long>(info.st_ctim.tv_sec),
                       static_cast<long long>(info.st_ctim.tv_nsec)})
      stamp.append(std::to_string(value)).append(",");
    stamp.append("|");
  }
  return stamp;
}

bool NormalizeTokenField(json::Json& object, std::string_view key) {
  auto it = object.find(json::SecureString(key.data(), key.size()));
  if (it == object.end() || !it->is_string()) return false;
  const auto& text = it->template get_ref<const json::SecureString&>();
  std::string_view view(text.data(), text.size());
  if (isCanonicalBase64(view)) return false;
  std::string encoded = base64::EncodeStd(view);
  *it = json::SecureString(encoded.data(), encoded.size());
  Erase(encoded);
  return true;
}

// Older stores held tokens as plain text where base64 is expected now.
bool LegacyNormalize(const SecureBytes& plaintext, std::vector<PalvineProfile>& out) {
  json::Json doc;
  std::string error;
  if (!json::Parse(AsText(plaintext), doc, error) || !(doc.is_array() || doc.is_null())) {
    if (error.empty()) error = json::TopLevelError(doc, "[]map[string]interface {}");
    log::Error(Str(kLegacyConversionError, error));
    return false;
  }
  bool replaced = false;
  if (doc.is_array()) {
    for (json::Json& element : doc) {
      if (element.is_null()) continue;
      if (!element.is_object()) {
        log::Error(Str(kLegacyConversionError, json::TopLevelError(element, "map[string]interface {}")));
        return false;
      }
      replaced |= NormalizeTokenField(element, keys::kOtp);
      auto token = element.find(json::SecureString(keys::kProfileAccessToken));
      if (token != element.end() && token->is_object()) replaced |= NormalizeTokenField(*token, keys::kAccessToken);
    }
  }
  log::Info(replaced ? kLegacyNormalized : kLegacyNoNormalization);
  json::Writer writer;
  writer.Value(doc);
  SecureBytes again = writer.TakeBytes();
  json::Json reparsed;
  std::vector<PalvineProfile> profiles;
  if (!json::Parse(AsText(again), reparsed, error) || !Decode(reparsed, profiles, error)) {
    log::Error(Str(kLegacyFinalFailed, error));
    return false;
  }
  out = std::move(profiles);
  return true;
}

// The caller holds storeFileMutex.
void LoadDataFileLocked(StoreState& state) {
  std::string path = StoreFilePath();
  timespec modified{};
  if (StatStore(path, modified) == StatResult::Missing) {
    log::Info(kNoProfilesExist);
    return;
  }
  std::string stamp = StoreStamp(path);
  if (state.failedStamp == stamp) return;
  SecureBytes plaintext;
  std::string error;
  if (!LoadDataFromFile(path, plaintext, error)) {
    log::Error(Str(kErrorReadingProfiles, error));
    state.failedStamp = std::move(stamp);
    return;
  }
  std::vector<PalvineProfile> profiles;
  if (DecodeStorePlaintext(plaintext, profiles)) {
    state.savedProfiles = std::move(profiles);
    ++state.generation;
    state.lastModTime = modified;
    state.failedStamp.reset();
    return;
  }
  state.failedStamp = std::move(stamp);
}

// With `reread` the file is read even when its time looks unchanged: two
// writes within one tick of the file clock leave the same time behind.
void SyncLocked(StoreState& state, bool reread = false) {
  timespec modified{};
  switch (StatStore(StoreFilePath(), modified)) {
    case StatResult::Missing:
      log::Info(kNoProfilesExist);
      if (!state.savedProfiles.empty()) ++state.generation;
      state.savedProfiles.clear();
      state.failedStamp.reset();
      return;
    case StatResult::Failed:
      return;  // keep the list; the next call tries again
    case StatResult::Exists:
      if (reread || !SameTime(state.lastModTime, modified)) LoadDataFileLocked(state);
      return;
  }
}

// An unreadable store is kept under another name before anything replaces it,
// so the profiles in it can still be recovered; when it cannot be moved, the
// save fails rather than overwrite it. Returns the failure cause, empty when
// the way is clear.
std::string SetAsideUnreadableLocked(StoreState& state, const std::string& path) {
  if (!state.failedStamp) return {};
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0 && errno == ENOENT) {
    state.failedStamp.reset();
    return {};
  }
  std::string aside = path + std::string(kUnreadableSuffix) + std::to_string(std::time(nullptr));
  if (::rename(path.c_str(), aside.c_str()) != 0) {
    std::string cause = SystemErrorText("rename", path, errno);
    log::Error(Str(kUnreadableNotMoved, cause));
    return cause;
  }
  log::Error(Str(kUnreadableMovedAside, aside));
  state.failedStamp.reset();
  return {};
}

bool EncryptStore(const SecureBytes& plaintext, SecureBytes& encrypted, std::string& error) {
  if (!encryption::EncryptBytesWithSecureGPG(plaintext, encrypted, error)) {
    log::Error(Str(kFailedProtecting, error));
    return false;
  }
  return true;
}

bool WriteStore(const SecureBytes& encrypted, const std::string& path, std::string& error) {
  // A store the user cannot write stays as it is, as writing in place would.
  struct stat info {};
  if (::stat(path.c_str(), &info) == 0) {
    if (S_ISDIR(info.st_mode) || ::access(path.c_str(), W_OK) != 0) {
      error = SystemErrorText("open", path, S_ISDIR(info.st_mode) ? EISDIR : errno);
      log::Error(Str(kFailedWriting, error));
      return false;
    }
  }
  // Owner-only whatever the mode of the file it replaces: it holds every secret.
  if (!WriteFileAtomically(path, encrypted, 0600, error)) {
    log::Error(Str(kFailedWriting, error));
    return false;
  }
  return true;
}

// The caller holds storeFileMutex. Returns the failure cause, empty on success.
std::string SaveDataFileLocked(StoreState& state) {
  ++state.generation;  // the list was changed by the caller (and may be restored)
  json::Writer writer;
  Write(writer, state.savedProfiles);
  SecureBytes plaintext = writer.TakeBytes();
  std::string path = StoreFilePath();
  // Encrypted first: a save that cannot be written leaves the store where it
  // is, even one the last read could not open.
  SecureBytes encrypted;
  std::string error;
  if (!EncryptStore(plaintext, encrypted, error)) {
    log::Error(kErrorSaving);
    return error;
  }
  error = SetAsideUnreadableLocked(state, path);
  if (!error.empty()) {
    log::Error(kErrorSaving);
    return error;
  }
  if (!WriteStore(encrypted, path, error)) {
    log::Error(kErrorSaving);
    return error;
  }
  log::Info(kProfileDataUpdated);
  timespec modified{};
  if (StatStore(path, modified) != StatResult::Exists) {
    log::Error(kNoProfilesExist);
    return std::string(kNoProfilesExist);
  }
  state.lastModTime = modified;
  return {};
}

// Every change of the store starts here: the store lock, then the file as it
// is now. Logs the failure as a failed write does.
bool LockAndRereadLocked(StoreState& state, StoreFileLock& lock, std::string& cause) {
  if (!lock.Take(cause)) {
    log::Error(Str(kFailedWriting, cause));
    log::Error(kErrorSaving);
    return false;
  }
  SyncLocked(state, true);
  return true;
}

bool SameToken(const PalvineProfile& a, const PalvineProfile& b) {
  return a.MaccessToken.MaccessToken.bytes == b.MaccessToken.MaccessToken.bytes;
}

// The stored form of a profile without its revoked mark.
SecureBytes ComparedForm(const PalvineProfile& p) {
  PalvineProfile copy = p;
  copy.MIsRevoked = false;
  json::Writer writer;
  Write(writer, copy);
  WipeSecrets(copy);
  return writer.TakeBytes();
}

// Where `target` stands in `list`: its `occurrence`-th equal entry (0 the
// first), or list.size().
size_t FindSame(const std::vector<PalvineProfile>& list, const SecureBytes& target, size_t occurrence) {
  for (size_t i = 0; i < list.size(); ++i) {
    if (ComparedForm(list[i]) != target) continue;
    if (occurrence == 0) return i;
    --occurrence;
  }
  return list.size();
}

// How many entries before `position` are alike to the one there.
size_t OccurrenceAt(const std::vector<PalvineProfile>& list, size_t position) {
  SecureBytes target = ComparedForm(list[position]);
  return static_cast<size_t>(std::count_if(list.begin(), list.begin() + static_cast<std::ptrdiff_t>(position),
                                            [&](const PalvineProfile& p) { return ComparedForm(p) == target; }));
}

// The caller holds storeFileMutex: `before` became `after` in the store.
void FollowOwnChangeLocked(StoreState& state, const PalvineProfile* before, const PalvineProfile* after) {
  if (!state.listedProfiles) return;
  auto& listed = *state.listedProfiles;
  size_t at = before != nullptr ? FindSame(listed, ComparedForm(*before), 0) : listed.size();
  if (at == listed.size()) {
    if (after != nullptr) listed.push_back(*after);
    return;
  }
  if (after != nullptr) {
    listed[at] = *after;
  } else {
    listed.erase(listed.begin() + static_cast<std::ptrdiff_t>(at));
  }
}

// The caller holds storeFileMutex and has synchronised the list: a listing
// or count shows the list as it is now. Copied only when it changed since,
// so an unchanged list costs no copy of every profile.
void RememberListedLocked(StoreState& state) {
  if (state.listedProfiles && state.listedGeneration == state.generation) return;
  state.listedProfiles = state.savedProfiles;
  state.listedGeneration = state.generation;
}

// The caller holds storeFileMutex and has synchronised the list: the store
// position of what the remembered list holds at `index`, and, when asked, its
// occurrence among the entries alike to it.
PositionLookup FindListedLocked(StoreState& state, int64_t index, size_t& position, size_t* occurrence = nullptr) {
  const auto& stored = state.savedProfiles;
  if (!state.listedProfiles) {
    if (index < 0 || index >= static_cast<int64_t>(stored.size())) return PositionLookup::OutOfRange;
    position = static_cast<size_t>(index);
    if (occurrence != nullptr) *occurrence = OccurrenceAt(stored, position);
    return PositionLookup::Found;
  }
  const auto& listed = *state.listedProfiles;
  if (index < 0 || index >= static_cast<int64_t>(listed.size())) return PositionLookup::OutOfRange;
  // Equal entries are told apart by their order.
  size_t listedOccurrence = OccurrenceAt(listed, static_cast<size_t>(index));
  position = FindSame(stored, ComparedForm(listed[static_cast<size_t>(index)]), listedOccurrence);
  if (occurrence != nullptr) *occurrence = listedOccurrence;
  if (position == stored.size()) {
    log::Warn(std::string(kListChanged) + std::to_string(index));
    return PositionLookup::Changed;
  }
  return PositionLookup::Found;
}

}  // namespace

std::string StoreFilePath() { return GetUserDataFolder(kStoreFileName); }

bool DecodeStorePlaintext(const SecureBytes& plaintext, std::vector<PalvineProfile>& out) {
  json::Json doc;
  std::string error;
  bool parsed = json::Parse(AsText(plaintext), doc, error);
  if (!parsed) log::Error(kCorruptJson);
  if (parsed && Decode(doc, out, error)) return true;
  out.clear();
  return LegacyNormalize(plaintext, out);
}

bool isCanonicalBase64(std::string_view text) {
  if (text.empty()) return false;
  SecureBytes decoded;
  if (!base64::DecodeStd(text, decoded)) return false;
  return base64::EncodeStd(decoded) == text;
}

bool LoadDataFromFile(const std::string& path, SecureBytes& plaintext, std::string& error) {
  SecureBytes data;
  if (!ReadOwnPrivateFile(path, data, error)) {
    log::Error(Str(kCantReadFile, error));
    return false;
  }
  bool usedLegacy = false;
  if (!encryption::DecryptBytesWithFallback(data, plaintext, usedLegacy, error)) {
    log::Error(Str(kDecryptionError, error));
    return false;
  }
  if (usedLegacy) {
    log::Info(Str(kLegacyDetected, path));
    // The migration rewrites the store: it reads the file again under the
    // store lock, so a save of another process in between is kept.
    std::string cause;
    StoreFileLock lock;
    if (!lock.Take(cause) || !encryption::MigrateEncryptedFile(path, cause)) log::Error(Str(kMigrationFailed, cause));
  }
  return true;
}

bool SaveDataToFile(const SecureBytes& plaintext, const std::string& path, std::string& error) {
  SecureBytes encrypted;
  return EncryptStore(plaintext, encrypted, error) && WriteStore(encrypted, path, error);
}

void syncDataFile() {
  StoreState& state = Store();
  std::lock_guard guard(state.storeFileMutex);
  SyncLocked(state);
}

int64_t GetProfileCount() {
  StoreState& state = Store();
  std::lock_guard guard(state.storeFileMutex);
  SyncLocked(state);
  return static_cast<int64_t>(state.savedProfiles.size());
}

PalvineProfile GetProfileByIndex(int64_t index) {
  StoreState& state = Store();
  std::lock_guard guard(state.storeFileMutex);
  SyncLocked(state);
  if (index < 0 || index >= static_cast<int64_t>(state.savedProfiles.size())) return {};
  return state.savedProfiles[static_cast<size_t>(index)];
}

void VisitProfiles(const std::function<void(const std::vector<PalvineProfile>&, uint64_t)>& visit) {
  StoreState& state = Store();
  std::lock_guard guard(state.storeFileMutex);
  SyncLocked(state);
  visit(state.savedProfiles, state.generation);
}

void VisitListedProfiles(const std::function<void(const std::vector<PalvineProfile>&, uint64_t)>& visit) {
  StoreState& state = Store();
  std::lock_guard guard(state.storeFileMutex);
  SyncLocked(state);
  RememberListedLocked(state);
  visit(state.savedProfiles, state.generation);
}

int64_t GetListedProfileCount() {
  int64_t count = 0;
  VisitListedProfiles([&](const std::vector<PalvineProfile>& profiles, uint64_t) {
    count = static_cast<int64_t>(profiles.size());
  });
  return count;
}

bool SaveReplaces(const PalvineProfile& stored, const PalvineProfile& current) {
  return stored.MconfigEndPointUrl == current.MconfigEndPointUrl || SameToken(stored, current);
}

bool SameStoredProfile(const PalvineProfile& a, const PalvineProfile& b) { return ComparedForm(a) == ComparedForm(b); }

PositionLookup FindListedProfile(int64_t index, PalvineProfile& out, size_t* occurrence) {
  StoreState& state = Store();
  std::lock_guard guard(state.storeFileMutex);
  SyncLocked(state);
  size_t position = 0;
  PositionLookup lookup = FindListedLocked(state, index, position, occurrence);
  if (lookup == PositionLookup::Found) out = state.savedProfiles[position];
  return lookup;
}

bool SaveCurrentProfile() {
  StoreState& state = Store();
  const PalvineProfile& current = Engine().CurrentProfile;
  std::lock_guard guard(state.storeFileMutex);
  StoreFileLock lock;
  std::string cause;
  if (!LockAndRereadLocked(state, lock, cause)) return false;
  std::vector<PalvineProfile> before = state.savedProfiles;
  auto replaced = [&](const PalvineProfile& stored) { return SaveReplaces(stored, current); };
  // A delete finds its entry whole, but two entries of one configuration URL
  // would still confuse every older reader of the store.
  const std::string& named = current.Mendpoints.Mconfig;
  bool namedElsewhere = std::any_of(before.begin(), before.end(), [&](const PalvineProfile& stored) {
    return !replaced(stored) && stored.MconfigEndPointUrl == named;
  });
  bool matched = false;
  for (PalvineProfile& stored : state.savedProfiles) {
    if (!replaced(stored)) continue;
    matched = true;
    std::string kept = stored.MconfigEndPointUrl;
    stored = current;
    stored.Motp = current.MaccessToken.MaccessToken;
    stored.MconfigEndPointUrl = named;
    if (namedElsewhere) {
      stored.MconfigEndPointUrl = kept;
      log::Warn(std::string(kConfigUrlKept) + log::Outside(named));
    }
  }
  if (!matched) state.savedProfiles.push_back(current);
  if (!SaveDataFileLocked(state).empty()) {
    // A failed save leaves the list as it was: the profile is not shown.
    state.savedProfiles = std::move(before);
    ++state.generation;
    return false;
  }
  for (size_t i = 0; i < before.size(); ++i) {
    if (replaced(before[i])) FollowOwnChangeLocked(state, &before[i], &state.savedProfiles[i]);
  }
  if (!matched) FollowOwnChangeLocked(state, nullptr, &state.savedProfiles.back());
  return true;
}

bool DeleteCurrentProfile(const PalvineProfile& entry, size_t occurrence) {
  if (entry.MconfigEndPointUrl.empty()) {
    log::Error(kNoDeletionCriteria);
    return false;
  }
  StoreState& state = Store();
  std::lock_guard guard(state.storeFileMutex);
  StoreFileLock lock;
  std::string cause;
  if (!LockAndRereadLocked(state, lock, cause)) {
    log::Error(Str(kFailedSavingData, cause));
    return false;
  }
  const std::string& organization = entry.MuserInfo.MorganizationName;
  auto& list = state.savedProfiles;
  size_t position = FindSame(list, ComparedForm(entry), occurrence);
  if (position == list.size()) {
    log::Error(Str(kFailedFindingProfile, log::Outside(organization)));
    return false;
  }
  auto found = list.begin() + static_cast<std::ptrdiff_t>(position);
  PalvineProfile removed = *found;
  list.erase(found);
  cause = SaveDataFileLocked(state);
  if (!cause.empty()) {
    list.insert(list.begin() + static_cast<std::ptrdiff_t>(position), std::move(removed));
    ++state.generation;
    log::Error(Str(kFailedSavingData, cause));
    return false;
  }
  FollowOwnChangeLocked(state, &removed, nullptr);
  WipeSecrets(removed);
  log::Info(Str(kRemovedProfile, log::Outside(organization)));
  return true;
}

bool RevokeCurrentProfile(int64_t index, bool revoked) {
  StoreState& state = Store();
  std::lock_guard guard(state.storeFileMutex);
  StoreFileLock lock;
  std::string cause;
  if (!LockAndRereadLocked(state, lock, cause)) {
    log::Error(Str(kFailedToSaveProfile, cause));
    return false;
  }
  size_t position = 0;
  if (FindListedLocked(state, index, position) != PositionLookup::Found) {
    log::Error(kInvalidProfileIndex);
    return false;
  }
  PalvineProfile& stored = state.savedProfiles[position];
  bool before = stored.MIsRevoked;
  stored.MIsRevoked = revoked;
  cause = SaveDataFileLocked(state);
  if (!cause.empty()) {
    stored.MIsRevoked = before;
    ++state.generation;
    log::Error(Str(kFailedToSaveProfile, cause));
    return false;
  }
  FollowOwnChangeLocked(state, &stored, &stored);
  return true;
}

void ResetProfileStoreForTesting() {
  StoreState& state = Store();
  std::lock_guard guard(state.storeFileMutex);
  state.savedProfiles.clear();
  state.listedProfiles.reset();
  ++state.generation;
  state.lastModTime.reset();
  state.failedStamp.reset();
}

}  // namespace palvine
