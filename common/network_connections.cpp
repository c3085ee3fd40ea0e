#include "common/network_connections.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <vector>

#include "common/logger/log.h"
#include "common/network/devices.h"
#include "common/service/rpc_client.h"
#include "common/utilities/data_folder.h"
#include "common/utilities/device_identity.h"
#include "common/utilities/errors.h"
#include "common/utilities/file_io.h"
#include "common/utilities/pkcs12.h"
#include "common/utilities/secure_bytes.h"

namespace palvine {

namespace {

bool IsUnsafeByte(unsigned char c) { return c == '/' || c < 0x20 || c == 0x7f; }

// One connection as the service installs it.
struct Connection {
  std::string_view name;
  std::string_view identity;
  std::string_view caText;
  std::string_view method;
  std::string_view installedText;
};

bool WriteConnectionFile(std::string_view bytes, std::string_view name, std::string_view ending,
                         std::string& path) {
  std::string error;
  if (DataToFile(bytes, ConnectionFileName(name, ending), path, error)) return true;
  log::Error(error);
  return false;
}

// The PKCS#12 file of the last connection: a wireless connection and the
// wired one derived from it carry the same credential and CA, and the file's
// key derivation is the costliest part of an installation.
struct Pkcs12Made {
  std::string caText;
  SecureBytes bytes;
  bool valid = false;
};

bool InstallConnection(const PalvineProfile& profile, const Connection& connection, Pkcs12Made& made) {
  std::string caPath;
  std::string userPath;
  std::string keyPath;
  if (!WriteConnectionFile(connection.caText, connection.name, kCaFileEnding, caPath)) return false;
  if (!WriteConnectionFile(profile.McertPublicPEM.text(), connection.name, kUserFileEnding, userPath)) return false;
  if (profile.McertIsEC) {
    if (!made.valid || made.caText != connection.caText) {
      std::string cause;
      made.valid = false;
      if (!PKCS12Data(profile.McertPrivatePEM.text(), profile.McertPublicPEM.text(), connection.caText,
                      profile.McertPassword, made.bytes, cause)) {
        log::Error(std::string(kErrorCreatingPkcs12) + cause);
        return false;
      }
      made.caText = connection.caText;
      made.valid = true;
    }
    if (!WriteConnectionFile(AsText(made.bytes), connection.name, kKeyP12FileEnding, keyPath)) return false;
  } else {
    if (!WriteConnectionFile(profile.McertPrivatePEM.text(), connection.name, kKeyPemFileEnding, keyPath)) {
      return false;
    }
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
  if (!installed) return false;
  log::Info(connection.installedText);
  return true;
}

}  // namespace

std::string ConnectionFileStem(std::string_view connectionName) {
  bool dotsOnly = connectionName.empty() || connectionName == "." || connectionName == "..";
  if (!dotsOnly && std::none_of(connectionName.begin(), connectionName.end(),
                                [](char c) { return IsUnsafeByte(static_cast<unsigned char>(c)); })) {
    return std::string(connectionName);
  }
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string stem;
  for (char c : connectionName) {
    auto byte = static_cast<unsigned char>(c);
    if (IsUnsafeByte(byte) || c == '%' || (dotsOnly && c == '.')) {
      stem += '%';
      stem += kHex[byte >> 4];
      stem += kHex[byte & 0x0f];
    } else {
      stem += c;
    }
  }
  return stem;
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
    std::string path = GetUserDataFolder(fileName);
    struct stat info {};
    if (onlyWhenPresent && ::lstat(path.c_str(), &info) != 0) return;
    if (::unlink(path.c_str()) == 0) return;
    error = SystemErrorText("remove", path, errno);
    ok = false;
    log::Warn(std::string(kErrorDeleting) + fileName + std::string(kErrorDeletingSeparator) + error);
  };
  remove(kCaFileEnding, false);
  remove(kUserFileEnding, false);
  remove(kKeyPemFileEnding, true);
  remove(kKeyP12FileEnding, true);
  return ok;
}

bool InstallNetworkProfileRPC(const PalvineProfile& profile) {
  std::string wiredInterface = GetInterfaceName(false);

  const PasspointConfigData& passpoint = profile.MpasspointProfile;
  const WirelessConfigData& wireless = profile.MwirelessProfile;
  const WiredConfigData& wired = profile.MwiredProfile;
  Pkcs12Made made;

  if (!passpoint.Mssid.empty()) {
    Connection connection{passpoint.Mssid, passpoint.MrecommendedIdentity, passpoint.MserverTrustCa,
                          kAddNetworkConnection, kInstalledWireless};
    if (!InstallConnection(profile, connection, made)) return false;
  } else if (!wireless.Mssid.empty()) {
    Connection connection{wireless.Mssid, wireless.MrecommendedIdentity, wireless.MserverTrustCa,
                          kAddNetworkConnection, kInstalledWireless};
    if (!InstallConnection(profile, connection, made)) return false;
  }

  if (!wired.MorganizationName.empty() && !wiredInterface.empty()) {
    Connection connection{wired.MorganizationName, wired.MrecommendedIdentity, wired.MserverTrustCa,
                          kAddWiredNetworkConnection, kInstalledWired};
    if (!InstallConnection(profile, connection, made)) return false;
  }
  return true;
}

bool removeWirelessNetworkConfig(const PalvineProfile& profile) {
  const PasspointConfigData& passpoint = profile.MpasspointProfile;
  const WirelessConfigData& wireless = profile.MwirelessProfile;
  // Name and identity each fall back on their own.
  const std::string& name = passpoint.Mssid.empty() ? wireless.Mssid : passpoint.Mssid;
  const std::string& identity =
      passpoint.MrecommendedIdentity.empty() ? wireless.MrecommendedIdentity : passpoint.MrecommendedIdentity;
  if (!CallLocalService(kDeleteNetwork, {name, identity})) return false;
  log::Info(kDeletedWireless);
  return true;
}

bool removeWiredNetworkConfig(const PalvineProfile& profile) {
  const WiredConfigData& wired = profile.MwiredProfile;
  if (!CallLocalService(kDeleteNetwork, {wired.MorganizationName, wired.MrecommendedIdentity})) return false;
  log::Info(kDeletedWired);
  return true;
}

void DeleteCurrentNetwork(const PalvineProfile& profile) {
  bool removedAll = true;
  auto removeWired = [&] {
    bool removed = removeWiredNetworkConfig(profile);
    log::Info(std::string(kWiredConfigRemoved) + (removed ? "true" : "false"));
    removedAll = removedAll && removed;
  };
  auto removeWireless = [&] {
    bool removed = removeWirelessNetworkConfig(profile);
    log::Info(std::string(kWirelessConfigRemoved) + (removed ? "true" : "false"));
    removedAll = removedAll && removed;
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
