#include "common/network_connections.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <vector>

#include "common/data/engine_state.h"
#include "common/data/profile_store.h"
#include "common/logger/log.h"
#include "common/network/devices.h"
#include "common/service/rpc_client.h"
#include "common/utilities/c_boundary.h"
#include "common/utilities/data_folder.h"
#include "common/utilities/device_identity.h"
#include "common/utilities/errors.h"
#include "common/utilities/file_io.h"
#include "common/utilities/percent_escape.h"
#include "common/utilities/pkcs12.h"
#include "common/utilities/secure_bytes.h"

namespace palvine {

namespace {

bool IsUnsafeByte(unsigned char c) { return c == '/' || c < 0x20 || c == 0x7f; }

// One connection as the service installs it.
struct Connection {
  std::string_view name;
  ConnectionKind kind;
  std::string_view identity;
  std::string_view caText;
  std::string_view method;
  std::string_view installedText;
};

// Removes one file of the data folder; a failure is logged at WARN.
bool RemoveDataFile(const std::string& fileName, std::string& error) {
  std::string path = GetUserDataFolder(fileName);
  if (::unlink(path.c_str()) == 0) return true;
  error = SystemErrorText("remove", path, errno);
  log::Warn(std::string(kErrorDeleting) + fileName + std::string(kErrorDeletingSeparator) + error);
  return false;
}

const std::string& WirelessName(const PalvineProfile& profile) {
  const std::string& passpoint = profile.MpasspointProfile.Mssid;
  return passpoint.empty() ? profile.MwirelessProfile.Mssid : passpoint;
}

const std::string& WirelessIdentity(const PalvineProfile& profile) {
  const std::string& passpoint = profile.MpasspointProfile.MrecommendedIdentity;
  return passpoint.empty() ? profile.MwirelessProfile.MrecommendedIdentity : passpoint;
}

// A connection the running profile operation changed or must keep in line
// with the store.
struct ChangedConnection {
  std::string name;
  ConnectionKind kind = ConnectionKind::Wireless;
  std::string identity;  // the one it was last installed or removed with
  bool mayBeInstalled = false;
  bool removed = false;  // removed by the operation and not installed since
  bool noted = false;    // by this operation, not only left by an earlier one
};

// Only the operation holding the operation lock touches them.
struct ConnectionChanges {
  std::vector<ChangedConnection> changed;
  std::vector<UnremovedConnection> unremoved;  // as the data folder holds them
  std::vector<std::string> notes;              // lines for the operation's detail
  bool unremovedKnown = true;                  // false: the file was not read, so stays
  bool unremovedDamaged = false;               // the file was of no use: replaced
};

// Keeps what is still to be removed for the next operation.
void KeepUnremoved(const ConnectionChanges& changes, const std::vector<UnremovedConnection>& unremoved) {
  if (changes.unremovedKnown && (changes.unremovedDamaged || unremoved != changes.unremoved)) {
    WriteUnremovedConnections(unremoved);
  }
}

ConnectionChanges& Changes() {
  static auto* changes = new ConnectionChanges();
  return *changes;
}

ChangedConnection& ChangedEntry(std::string_view name, ConnectionKind kind, std::string_view identity) {
  auto& changed = Changes().changed;
  auto found = std::find_if(changed.begin(), changed.end(),
                            [&](const ChangedConnection& c) { return c.name == name && c.kind == kind; });
  if (found == changed.end()) {
    changed.push_back({std::string(name), kind, std::string(identity)});
    found = changed.end() - 1;
  }
  found->noted = true;
  return *found;
}

// The service removed the connection `name` it held under `identity`.
void NoteRemoved(const std::string& name, ConnectionKind kind, const std::string& identity) {
  ChangedConnection& c = ChangedEntry(name, kind, identity);
  c.identity = identity;
  c.removed = true;
  c.mayBeInstalled = false;
}

bool SameStem(std::string_view a, std::string_view b) { return ConnectionFileStem(a) == ConnectionFileStem(b); }

bool DataFileExists(std::string_view fileName) {
  struct stat info {};
  return ::lstat(GetUserDataFolder(fileName).c_str(), &info) == 0;
}

// The PKCS#12 file of the last connection: a wireless connection and the
// wired one derived from it carry the same credential and CA, and the file's
// key derivation is the costliest part of an installation.
struct Pkcs12Made {
  std::string caText;
  SecureBytes bytes;
  bool valid = false;
};

// What the connections of one installation share.
struct Installation {
  const PalvineProfile& profile;
  std::optional<std::string> userFile;  // the "-user.pem" text, made once
  Pkcs12Made made;
};

// A file an installation wrote, with what stood at its name before: an
// installed connection (of this profile on a re-add or refresh, or of another
// profile of the same name) may be using those bytes.
struct ReplacedFile {
  std::string fileName;
  std::optional<SecureBytes> before;  // none: no file stood there
};

// Reads what stands at the data folder's `fileName` into `before` (key files
// are secrets). Only a regular file is kept; anything else there is none of
// the engine's and counts as no file. False when a file stands there that
// cannot be read: replacing it could not be undone.
bool ReadReplacedFile(const std::string& fileName, std::optional<SecureBytes>& before, std::string& error) {
  before.reset();
  std::string path = GetUserDataFolder(fileName);
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0) {
    if (errno == ENOENT) return true;
    error = std::string(kErrorWritingToFile) + SystemErrorText("stat", path, errno);
    return false;
  }
  if (!S_ISREG(info.st_mode)) return true;
  SecureBytes bytes;
  std::string cause;
  if (!ReadWholeFile(path, bytes, cause)) {
    error = std::string(kErrorWritingToFile) + cause;
    return false;
  }
  before = std::move(bytes);
  return true;
}

// Puts back what stood at each name before, newest write first: earlier
// bytes are written again, files that did not exist are removed.
void PutBackReplacedFiles(std::vector<ReplacedFile>& written) {
  for (auto file = written.rbegin(); file != written.rend(); ++file) {
    std::string error;
    if (!file->before) {
      RemoveDataFile(file->fileName, error);
      continue;
    }
    std::string path;
    if (!DataToFile(AsText(*file->before), file->fileName, path, error)) log::Error(error);
  }
  written.clear();
}

// The device certificate leads: a client that pairs the first certificate
// with the key (wpa_supplicant with a PEM key) fails on an answer that
// listed its CA first.
std::string UserFileFor(const PalvineProfile& profile, bool logged) {
  std::string ordered;
  std::string cause;
  if (!DeviceCertificateFirst(profile.McertPrivatePEM.text(), profile.McertPassword, profile.McertPublicPEM.text(),
                              ordered, cause) &&
      logged) {
    log::Warn(std::string(kUserFileAsEnrolled) + cause);
  }
  return ordered;
}

const std::string& UserFileText(Installation& run) {
  if (!run.userFile) run.userFile = UserFileFor(run.profile, true);
  return *run.userFile;
}

// Whether the connection's "-user.pem" file is the one `profile` installs.
bool UserFileHolds(std::string_view name, const PalvineProfile& profile) {
  SecureBytes bytes;
  std::string cause;
  std::string path = GetUserDataFolder(ConnectionFileName(name, kUserFileEnding));
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode) || !ReadWholeFile(path, bytes, cause)) return false;
  std::string expected = UserFileFor(profile, false);
  return !expected.empty() && AsText(bytes) == expected;
}

bool InstallConnection(Installation& run, const Connection& connection) {
  const PalvineProfile& profile = run.profile;
  ChangedConnection& changed = ChangedEntry(connection.name, connection.kind, connection.identity);
  // Files at its name: a connection of that name may be installed.
  if (DataFileExists(ConnectionFileName(connection.name, kUserFileEnding))) changed.mayBeInstalled = true;
  // A failed installation leaves the files as they were: the key's password
  // of new ones is not kept, so nothing could ever use them, and the
  // connection installed before still uses the old ones.
  std::vector<ReplacedFile> written;
  auto fail = [&] {
    PutBackReplacedFiles(written);
    return false;
  };
  auto write = [&](std::string_view bytes, std::string_view ending, std::string& path) {
    ReplacedFile file{ConnectionFileName(connection.name, ending), std::nullopt};
    std::string error;
    if (!ReadReplacedFile(file.fileName, file.before, error) || !DataToFile(bytes, file.fileName, path, error)) {
      log::Error(error);
      return false;
    }
    written.push_back(std::move(file));
    return true;
  };

  std::string caPath;
  std::string userPath;
  std::string keyPath;
  if (!write(connection.caText, kCaFileEnding, caPath)) return fail();
  if (!write(UserFileText(run), kUserFileEnding, userPath)) return fail();
  if (profile.McertIsEC) {
    Pkcs12Made& made = run.made;
    if (!made.valid || made.caText != connection.caText) {
      std::string cause;
      made.valid = false;
      if (!PKCS12Data(profile.McertPrivatePEM.text(), profile.McertPublicPEM.text(), connection.caText,
                      profile.McertPassword, made.bytes, cause)) {
        log::Error(std::string(kErrorCreatingPkcs12) + cause);
        return fail();
      }
      made.caText = connection.caText;
      made.valid = true;
    }
    if (!write(AsText(made.bytes), kKeyP12FileEnding, keyPath)) return fail();
  } else {
    if (!write(profile.McertPrivatePEM.text(), kKeyPemFileEnding, keyPath)) return fail();
  }

  std::vector<std::string> params{std::string(connection.name),
                                  std::string(connection.identity),
                                  caPath,
                                  userPath,
                                  keyPath,
                                  std::string(profile.McertPassword.data(), profile.McertPassword.size()),
                                  GetCurrentUserName()};
  bool installed = CallLocalService(connection.method, params);
  Erase(params[5]);
  if (!installed) return fail();
  log::Info(connection.installedText);
  changed.identity = std::string(connection.identity);
  changed.mayBeInstalled = true;
  changed.removed = false;
  return true;
}

// Installs the connections of `profile` (only the one `only` names when
// given): the wireless one (Passpoint before plain), then, with an Ethernet
// interface, the wired one. False at the first that fails.
bool InstallConnections(const PalvineProfile& profile, const ChangedConnection* only) {
  const PasspointConfigData& passpoint = profile.MpasspointProfile;
  const WirelessConfigData& wireless = profile.MwirelessProfile;
  const WiredConfigData& wired = profile.MwiredProfile;
  Installation run{profile, std::nullopt, {}};
  auto wanted = [&](const std::string& name, ConnectionKind kind) {
    return only == nullptr || (name == only->name && kind == only->kind);
  };
  constexpr ConnectionKind kWireless = ConnectionKind::Wireless;

  if (!passpoint.Mssid.empty()) {
    if (wanted(passpoint.Mssid, kWireless)) {
      Connection connection{passpoint.Mssid,       kWireless,           passpoint.MrecommendedIdentity,
                            passpoint.MserverTrustCa, kAddNetworkConnection, kInstalledWireless};
      if (!InstallConnection(run, connection)) return false;
    }
  } else if (!wireless.Mssid.empty() && wanted(wireless.Mssid, kWireless)) {
    Connection connection{wireless.Mssid,          kWireless,             wireless.MrecommendedIdentity,
                          wireless.MserverTrustCa, kAddNetworkConnection, kInstalledWireless};
    if (!InstallConnection(run, connection)) return false;
  }

  if (!wired.MorganizationName.empty() && wanted(wired.MorganizationName, ConnectionKind::Wired) &&
      !GetInterfaceName(false).empty()) {
    Connection connection{wired.MorganizationName, ConnectionKind::Wired,       wired.MrecommendedIdentity,
                          wired.MserverTrustCa,    kAddWiredNetworkConnection, kInstalledWired};
    if (!InstallConnection(run, connection)) return false;
  }
  return true;
}

// Whether the files at the file stem of `name` hold the credential of a
// stored profile with a connection of that stem: they are in use.
bool FilesHoldStoredCredential(std::string_view name, const std::vector<PalvineProfile>& stored) {
  return std::any_of(stored.begin(), stored.end(), [&](const PalvineProfile& p) {
    auto connections = ConnectionsOf(p);
    return std::any_of(connections.begin(), connections.end(),
                       [&](const ProfileConnection& c) { return SameStem(c.name, name); }) &&
           UserFileHolds(name, p);
  });
}

void RemoveFilesOf(const std::string& name) {
  if (!DataFileExists(ConnectionFileName(name, kCaFileEnding)) &&
      !DataFileExists(ConnectionFileName(name, kUserFileEnding)) &&
      !DataFileExists(ConnectionFileName(name, kKeyPemFileEnding)) &&
      !DataFileExists(ConnectionFileName(name, kKeyP12FileEnding))) {
    return;
  }
  std::string error;
  DeleteCertificatesbySSID(name, error);
}

// Removes a connection that the service may hold under `identity`, and its
// files unless a stored profile's connection uses them. False when the
// service refused the removal; the files go all the same, so that no
// credential the store no longer holds stays on disk.
bool RemoveConnectionAndFiles(ChangedConnection& c, const std::vector<PalvineProfile>& stored) {
  bool removed = true;
  if (c.mayBeInstalled && !c.removed) {
    removed = CallLocalService(kDeleteNetwork, {c.name, c.identity});
    if (removed) {
      log::Info(kDeletedNetwork);
      c.removed = true;
    }
  }
  if (!FilesHoldStoredCredential(c.name, stored)) RemoveFilesOf(c.name);
  return removed;
}

// Adds to `kept` the stored connections at the file stem of one of
// `removals`, which no stored profile names: its files go, so theirs are
// checked too.
void AddConnectionsSharingFiles(const std::vector<ChangedConnection>& removals, std::vector<ChangedConnection>& kept,
                                const std::vector<PalvineProfile>& stored) {
  for (const ChangedConnection& c : removals) {
    for (const PalvineProfile& p : stored) {
      for (ProfileConnection& other : ConnectionsOf(p)) {
        // A removal has a name no stored profile gives that kind.
        auto same = [&](const ChangedConnection& e) { return e.name == other.name && e.kind == other.kind; };
        if (SameStem(other.name, c.name) && std::none_of(kept.begin(), kept.end(), same)) {
          kept.push_back({std::move(other.name), other.kind, std::move(other.identity), true});
        }
      }
    }
  }
}

}  // namespace

std::string ConnectionFileStem(std::string_view connectionName) {
  bool dotsOnly = connectionName.empty() || connectionName == "." || connectionName == "..";
  if (!dotsOnly && std::none_of(connectionName.begin(), connectionName.end(),
                                [](char c) { return IsUnsafeByte(static_cast<unsigned char>(c)); })) {
    return std::string(connectionName);
  }
  auto kept = [](unsigned char c) { return !IsUnsafeByte(c) && c != '%'; };
  auto keptBesideDots = [](unsigned char c) { return !IsUnsafeByte(c) && c != '%' && c != '.'; };
  return PercentEscape(connectionName, PercentRules::kPath, dotsOnly ? +keptBesideDots : +kept);
}

std::string ConnectionFileName(std::string_view connectionName, std::string_view ending) {
  return ConnectionFileStem(connectionName) + std::string(ending);
}

bool DataToFile(std::string_view bytes, std::string_view fileName, std::string& path, std::string& error) {
  path.clear();
  error.clear();
  std::string target = GetUserDataFolder(fileName);
  // A new file renamed into place: owner-only whatever mode an old one had,
  // and a link standing at the name is replaced, never followed.
  std::string cause;
  if (!WriteFileAtomically(target, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), 0600, cause)) {
    error = std::string(kErrorWritingToFile) + cause;
    return false;
  }
  path = std::move(target);
  return true;
}

bool DeleteCertificatesbySSID(std::string_view connectionName, std::string& error) {
  error.clear();
  bool ok = true;
  auto remove = [&](std::string_view ending, bool onlyWhenPresent) {
    std::string fileName = ConnectionFileName(connectionName, ending);
    struct stat info {};
    if (onlyWhenPresent && ::lstat(GetUserDataFolder(fileName).c_str(), &info) != 0) return;
    if (!RemoveDataFile(fileName, error)) ok = false;
  };
  remove(kCaFileEnding, false);
  remove(kUserFileEnding, false);
  remove(kKeyPemFileEnding, true);
  remove(kKeyP12FileEnding, true);
  return ok;
}

bool InstallNetworkProfileRPC(const PalvineProfile& profile) {
  // Today's file names stay (installed connections and older data folders
  // use them), so a connection that would share another's files is refused.
  if (std::optional<ProfileConnection> other = ConnectionUsingFilesOf(profile)) {
    std::string_view kind = other->kind == ConnectionKind::Wired ? kWiredKind : kWirelessKind;
    log::Error(std::string(kFilesOfAnotherConnection) + log::Outside(other->name) + std::string(kind));
    Changes().notes.push_back(std::string(kFilesOfAnotherConnection) + other->name + std::string(kind));
    return false;
  }
  return InstallConnections(profile, nullptr);
}

std::vector<ProfileConnection> ConnectionsOf(const PalvineProfile& profile) {
  std::vector<ProfileConnection> connections;
  if (!WirelessName(profile).empty()) {
    connections.push_back({WirelessName(profile), ConnectionKind::Wireless, WirelessIdentity(profile)});
  }
  const WiredConfigData& wired = profile.MwiredProfile;
  if (!wired.MorganizationName.empty()) {
    connections.push_back({wired.MorganizationName, ConnectionKind::Wired, wired.MrecommendedIdentity});
  }
  return connections;
}

bool NamesConnection(const PalvineProfile& profile, std::string_view name, ConnectionKind kind) {
  auto connections = ConnectionsOf(profile);
  return !name.empty() && std::any_of(connections.begin(), connections.end(), [&](const ProfileConnection& c) {
           return c.name == name && c.kind == kind;
         });
}

std::optional<ProfileConnection> ConnectionUsingFilesOf(const PalvineProfile& profile) {
  std::optional<ProfileConnection> found;
  auto own = ConnectionsOf(profile);
  if (own.empty()) return found;
  VisitProfiles([&](const std::vector<PalvineProfile>& stored, uint64_t) {
    for (const PalvineProfile& p : stored) {
      if (SaveReplaces(p, profile)) continue;
      for (ProfileConnection& other : ConnectionsOf(p)) {
        bool shares = std::any_of(own.begin(), own.end(), [&](const ProfileConnection& c) {
          return SameStem(c.name, other.name) && (c.name != other.name || c.kind != other.kind);
        });
        if (shares) {
          found = std::move(other);
          return;
        }
      }
    }
  });
  return found;
}

void BeginConnectionChanges() {
  ConnectionChanges& changes = Changes();
  changes = {};
  // An add publishes its final code only after this: nothing may escape.
  changes.unremovedKnown = Guarded("the connections to remove again", false, [&] {
    changes.unremovedDamaged = !ReadUnremovedConnections(changes.unremoved);
    for (const UnremovedConnection& u : changes.unremoved) {
      changes.changed.push_back({u.name, u.kind, u.identity, true});
    }
    return true;
  });
  if (!changes.unremovedKnown) {
    changes.changed.clear();
    changes.unremoved.clear();
  }
}

void NoteConnectionsOf(const PalvineProfile& profile) {
  for (const ProfileConnection& connection : ConnectionsOf(profile)) {
    ChangedConnection& c = ChangedEntry(connection.name, connection.kind, connection.identity);
    if (!c.removed) c.mayBeInstalled = true;
  }
}

bool ConnectionsFollowStore(std::string& detail) {
  ConnectionChanges changes = std::move(Changes());
  Changes() = {};
  for (const std::string& note : changes.notes) detail.append(note).append("\n");
  std::vector<ChangedConnection>& changed = changes.changed;
  if (changed.empty()) {
    KeepUnremoved(changes, {});
    return true;
  }
  std::vector<PalvineProfile> stored;
  VisitProfiles([&](const std::vector<PalvineProfile>& profiles, uint64_t) { stored = profiles; });

  // The stored profile that names the connection and was updated last.
  auto latestNaming = [&](const ChangedConnection& c) {
    const PalvineProfile* latest = nullptr;
    for (const PalvineProfile& p : stored) {
      if (NamesConnection(p, c.name, c.kind) && (latest == nullptr || !p.MupdatedOn.Before(latest->MupdatedOn))) {
        latest = &p;
      }
    }
    return latest;
  };
  std::vector<ChangedConnection> removals;
  std::vector<ChangedConnection> kept;
  for (ChangedConnection& c : changed) (latestNaming(c) == nullptr ? removals : kept).push_back(std::move(c));
  AddConnectionsSharingFiles(removals, kept, stored);

  std::vector<UnremovedConnection> unremoved;
  bool ownRefused = false;
  auto refused = [&](const ChangedConnection& c) {
    log::Error(std::string(kConnectionRemovalRefused) + log::Outside(c.name));
    detail.append(kConnectionRemovalRefused).append(c.name).append("\n");
    unremoved.push_back({c.name, c.kind, c.identity});
    ownRefused = ownRefused || c.noted;
  };
  // Removals first: their files go before a connection of the same stem has
  // its own written.
  for (ChangedConnection& c : removals) {
    if ((c.mayBeInstalled && !c.removed) || DataFileExists(ConnectionFileName(c.name, kUserFileEnding)) ||
        DataFileExists(ConnectionFileName(c.name, kCaFileEnding))) {
      if (RemoveConnectionAndFiles(c, stored)) {
        log::Info(std::string(kConnectionRemovedUnnamed) + log::Outside(c.name));
      } else {
        refused(c);
      }
    }
  }
  for (ChangedConnection& c : kept) {
    const PalvineProfile* latest = latestNaming(c);
    // A key of the other format left at the name is another profile's.
    auto removeStaleKey = [&] {
      std::string stale = ConnectionFileName(c.name, latest->McertIsEC ? kKeyPemFileEnding : kKeyP12FileEnding);
      std::string error;
      if (DataFileExists(stale)) RemoveDataFile(stale, error);
    };
    if (!c.removed && UserFileHolds(c.name, *latest)) {
      removeStaleKey();
      continue;
    }
    // A wired connection has nothing to be installed on without Ethernet.
    bool attempted = c.kind == ConnectionKind::Wireless || !GetInterfaceName(false).empty();
    if (attempted && InstallConnections(*latest, &c)) {
      removeStaleKey();
      log::Info(std::string(kConnectionInstalledAgain) + log::Outside(c.name));
      continue;
    }
    // Not installed now (a failed installation put its files back): whose
    // credential do they hold?
    bool holdsStored = FilesHoldStoredCredential(c.name, stored);
    if (!holdsStored) {
      // A deleted organisation's key never stays in use or on disk.
      if (RemoveConnectionAndFiles(c, stored)) {
        log::Info(std::string(kConnectionRemovedForeign) + log::Outside(c.name));
      } else {
        refused(c);
      }
    }
    if (!holdsStored || (attempted && c.removed)) {
      log::Error(std::string(kProfileWithoutConnection) + log::Outside(c.name));
      detail.append(kProfileWithoutConnection).append(c.name).append("\n");
    }
  }
  for (PalvineProfile& p : stored) WipeSecrets(p);
  KeepUnremoved(changes, unremoved);
  Changes() = {};
  return !ownRefused;
}

bool removeWirelessNetworkConfig(const PalvineProfile& profile) {
  // Name and identity each fall back on their own.
  const std::string& name = WirelessName(profile);
  const std::string& identity = WirelessIdentity(profile);
  if (!CallLocalService(kDeleteNetwork, {name, identity})) return false;
  log::Info(kDeletedWireless);
  NoteRemoved(name, ConnectionKind::Wireless, identity);
  return true;
}

bool removeWiredNetworkConfig(const PalvineProfile& profile) {
  const WiredConfigData& wired = profile.MwiredProfile;
  if (!CallLocalService(kDeleteNetwork, {wired.MorganizationName, wired.MrecommendedIdentity})) return false;
  log::Info(kDeletedWired);
  NoteRemoved(wired.MorganizationName, ConnectionKind::Wired, wired.MrecommendedIdentity);
  return true;
}

void DeleteCurrentNetwork(const PalvineProfile& profile, const PalvineProfile& refreshed) {
  bool removedAll = true;
  // A connection's files go with it once no connection of the refreshed
  // profile has its name (a same name has its files written again).
  auto removeFilesOfOldName = [&](const std::string& name) {
    if (name.empty() || name == WirelessName(refreshed) || name == refreshed.MwiredProfile.MorganizationName) return;
    std::string error;
    DeleteCertificatesbySSID(name, error);
  };
  auto removeWired = [&] {
    bool removed = removeWiredNetworkConfig(profile);
    log::Info(std::string(kWiredConfigRemoved) + (removed ? "true" : "false"));
    removedAll = removedAll && removed;
    if (removed) removeFilesOfOldName(profile.MwiredProfile.MorganizationName);
  };
  auto removeWireless = [&] {
    bool removed = removeWirelessNetworkConfig(profile);
    log::Info(std::string(kWirelessConfigRemoved) + (removed ? "true" : "false"));
    removedAll = removedAll && removed;
    if (removed) removeFilesOfOldName(WirelessName(profile));
  };

  if (profile.MpasspointProfile.MdualWiredNetwork) {
    removeWired();
    removeWireless();
  } else if (!profile.MpasspointProfile.Mssid.empty()) {
    removeWireless();
  } else if (!profile.MwiredProfile.MorganizationName.empty()) {
    removeWired();
  } else {
    removeWireless();
  }

  if (removedAll) {
    log::Info(kDeletedNetwork);
  } else {
    log::Error(kUnableToRemoveProfile);
  }
}

}  // namespace palvine
