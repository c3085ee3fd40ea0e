#include "common/profile_delete.h"

#include <mutex>
#include <optional>

#include "common/data/engine_state.h"
#include "common/data/operation_status.h"
#include "common/data/profile_store.h"
#include "common/data/service_api.h"
#include "common/logger/log.h"
#include "common/network_connections.h"
#include "common/profile_list.h"
#include "common/profile_steps.h"

namespace palvine {
namespace {

bool HasWired(const PalvineProfile& p) {
  return p.MpasspointProfile.MdualWiredNetwork || !p.MwiredProfile.MorganizationName.empty() ||
         p.MwirelessProfile.MdualWiredNetwork;
}

bool HasWireless(const PalvineProfile& p) {
  return !p.MpasspointProfile.Mssid.empty() || !p.MwirelessProfile.Mssid.empty();
}

const std::string& WirelessName(const PalvineProfile& p) {
  return p.MpasspointProfile.Mssid.empty() ? p.MwirelessProfile.Mssid : p.MpasspointProfile.Mssid;
}

// Whether a stored profile other than `p` names the connection `name` of that
// kind: organisations that serve one SSID share its connection and its files.
bool NamedByAnotherProfile(const PalvineProfile& p, const std::string& name, ConnectionKind kind) {
  if (name.empty()) return false;
  bool named = false;
  VisitProfiles([&](const std::vector<PalvineProfile>& stored, uint64_t) {
    bool self = false;  // the entry the delete removes
    for (const PalvineProfile& other : stored) {
      if (!self && SameStoredProfile(other, p)) {
        self = true;
        continue;
      }
      if (NamesConnection(other, name, kind)) named = true;
    }
  });
  return named;
}

// Which of the profile's connections the delete removes.
struct Removal {
  bool wired = false;
  bool wireless = false;
};

// The connections to remove: those the profile has that no other stored
// profile names. A kept one is logged; it follows the store once the entry is
// gone, as every connection of the profile does.
Removal ConnectionsToRemove(const PalvineProfile& p) {
  Removal removal{HasWired(p), HasWireless(p)};
  auto keep = [&](bool& remove, const std::string& name, ConnectionKind kind) {
    if (!remove || !NamedByAnotherProfile(p, name, kind)) return;
    remove = false;
    log::Info(std::string(kConnectionKeptForAnotherProfile) + log::Outside(name));
  };
  keep(removal.wired, p.MwiredProfile.MorganizationName, ConnectionKind::Wired);
  keep(removal.wireless, WirelessName(p), ConnectionKind::Wireless);
  return removal;
}

// Asks the local service to remove the profile's connections; true when
// every removal asked for succeeded (also when none was asked for).
bool RemoveConnections(const PalvineProfile& p, bool hasWired, bool hasWireless) {
  bool removed = true;
  if (hasWired) {
    const std::string& name = p.MwiredProfile.MorganizationName;
    if (removeWiredNetworkConfig(p)) {
      log::Info(std::string(kWiredConfigRemoved) + log::Outside(name));
    } else {
      log::Error(std::string(kWiredConfigNotRemoved) + log::Outside(name));
      removed = false;
    }
  }
  if (hasWireless) {
    const std::string& name = WirelessName(p);
    if (removeWirelessNetworkConfig(p)) {
      log::Info(std::string(kWirelessConfigRemoved) + log::Outside(name));
    } else {
      log::Error(std::string(kWirelessConfigNotRemoved) + log::Outside(name));
      removed = false;
    }
  }
  return removed;
}

// Deletes the certificate files; true when the deletion done last succeeded.
bool RemoveCertificateFiles(const PalvineProfile& p, bool hasWired, bool hasWireless) {
  bool lastOk = true;
  std::string error;
  const std::string& wiredName = p.MwiredProfile.MorganizationName;
  if (hasWired && !wiredName.empty()) {
    lastOk = DeleteCertificatesbySSID(wiredName, error);
    log::Info(std::string(lastOk ? kWiredFilesRemoved : kWiredFilesNotRemoved) + log::Outside(wiredName));
  }
  if (hasWireless) {
    const std::string& name = WirelessName(p);
    lastOk = DeleteCertificatesbySSID(name, error);
    if (lastOk) {
      log::Info(std::string(kWirelessFilesRemoved) + log::Outside(name));
    } else {
      log::Error(std::string(kWirelessFilesNotRemoved) + log::Outside(name));
    }
  }
  return lastOk;
}

// Steps 2 to 4 on the found profile, the `occurrence`-th of the stored
// entries alike to it; the step log grows, `result` is set.
void DeleteFoundProfile(const PalvineProfile& p, size_t occurrence, std::string& stepLog) {
  DisplayProfileOperationFormat& result = LastOperationResult();
  Removal removal = ConnectionsToRemove(p);
  NoteConnectionsOf(p);

  stepLog.append(kDeleteStep2);
  if (!RemoveConnections(p, removal.wired, removal.wireless)) {
    // Nothing else is touched, so the delete can simply be tried again.
    stepLog.append(kDeleteErrorOccured).append(kStepFailed);
    return;
  }
  stepLog.append(kStepDone);
  result.result = true;

  stepLog.append(kDeleteStep3);
  if (RemoveCertificateFiles(p, removal.wired, removal.wireless)) {
    stepLog.append(kStepDone);
  } else {
    log::Warn(kErrorDeletingCertificate);
    stepLog.append(kDeleteCertificatesIgnored);
  }

  stepLog.append(kDeleteStep4);
  if (DeleteCurrentProfile(p, occurrence)) {
    stepLog.append(kStepDone);
  } else {
    stepLog.append(kStepFailed);
    result.result = false;
  }
}

}  // namespace

std::string ProfileDelete(std::string_view index) {
  OperationGuard operation;
  BeginConnectionChanges();
  ResetOperationResult();
  DisplayProfileOperationFormat& result = LastOperationResult();
  std::string stepLog(kDeleteStep0);

  PalvineProfile found;
  std::string message;
  size_t occurrence = 0;
  IndexError lookup = getProfileByStringIndex(index, found, message, &occurrence);
  std::optional<PalvineProfile> profile;
  if (lookup == IndexError::None) {
    stepLog.append(kStepDone);
    profile = found;
    SetCurrentProfile(std::move(found));
    DeleteFoundProfile(*profile, occurrence, stepLog);
    // The deleted profile's connection still installed is no success.
    if (!ConnectionsFollowStore(stepLog)) result.result = false;
  } else {
    stepLog.append(lookup == IndexError::Range ? kDeleteInvalidIndex : kDeleteErrorParsingIndex);
    result.error = message;
  }
  result.detail = stepLog;

  std::string time = EventTime();
  if (result.result || result.error.has_value()) {
    // The profile's own endpoint and token; the engine's current ones stand
    // in for what the profile lacks (and for everything after a bad index).
    std::string url = profile ? profile->Mendpoints.Mevents : std::string();
    std::optional<SecureBytes> key;
    if (profile && !profile->MaccessToken.MaccessToken.empty()) {
      key = profile->MaccessToken.MaccessToken.bytes;
    }
    SendProfileEvent(result.result, time, kEventDeleteSucceeded, kEventFailure, url, key);
  }
  if (profile) WipeSecrets(*profile);
  return EncodeOperationResult(result);
}

}  // namespace palvine
