#include "common/profile_refresh.h"

#include <mutex>

#include "common/data/engine_state.h"
#include "common/data/est.h"
#include "common/data/network_config.h"
#include "common/data/operation_status.h"
#include "common/data/profile_store.h"
#include "common/data/service_api.h"
#include "common/network_connections.h"
#include "common/profile_list.h"
#include "common/profile_steps.h"
#include "common/utilities/c_boundary.h"
#include "common/utilities/json_codec.h"

namespace palvine {
namespace {

// The connections as the stored profile installed them, for the refresh that
// runs now (under the operation lock): the organisation may have renamed them
// since.
const PalvineProfile* gInstalled = nullptr;

// The old connections go only once a new certificate is in hand, so a failed
// enrollment leaves the profile working as it was.
bool EnrollAndRemoveOldConnections() {
  if (!DownloadCertificateUsingEST()) return false;
  const PalvineProfile& working = Engine().CurrentProfile;
  // The installation refuses a profile whose connections would share another
  // profile's files: the old connections stay as they are.
  if (ConnectionUsingFilesOf(working)) return true;
  const PalvineProfile& installed = gInstalled != nullptr ? *gInstalled : working;
  NoteConnectionsOf(installed);
  DeleteCurrentNetwork(installed, working);
  return true;
}

bool InstallAndClearAuthFailed() {
  PalvineProfile& working = Engine().CurrentProfile;
  if (!InstallNetworkProfileRPC(working)) return false;
  working.MAuthFailed = false;
  return true;
}

constexpr ProfileStep kRefreshSteps[] = {
    {kRefreshStep1, GetEndPointsFromServerUpgrade, 20, kErrorNetwork},
    {kRefreshStep2, DownloadUserInfo, 40, kErrorDownload},
    {kRefreshStep3, DownloadNetworkConfig, 50, kErrorDownload},
    {kRefreshStep4, DownloadAndSaveCertificates, 60, kErrorCertificate},
    {kRefreshStep5, EnrollAndRemoveOldConnections, 70, kErrorEst},
    {kRefreshStep6, InstallAndClearAuthFailed, 80, kErrorConfiguration},
    {kRefreshStep7, SaveCurrentProfile, 90, kErrorFile},
};

std::string EncodeIndexError(std::string_view reason) {
  json::Writer writer(json::Style::Indented);
  writer.BeginObject().Field("reason", reason).Key("error").EmptyObject().EndObject();
  return writer.Text();
}

}  // namespace

std::string ProfileRefresh(std::string_view index) {
  OperationGuard operation;

  PalvineProfile stored;
  std::string message;
  IndexError lookup = getProfileByStringIndex(index, stored, message);
  if (lookup != IndexError::None) {
    // Nothing is published: the status keeps reporting the previous add or
    // refresh, its auth-failed flag included.
    return EncodeIndexError(lookup == IndexError::Range ? kRangeErrorReason : kParseErrorReason);
  }

  ProfileAuthFailed().store(false);
  ResetOperationResult();
  BeginConnectionChanges();
  std::string stepLog;
  stepLog.append(kRefreshStep0).append(kStepDone);
  setProfileAddStatus(10);

  struct InstalledInForce {
    PalvineProfile profile;
    InstalledInForce() { gInstalled = &profile; }
    ~InstalledInForce() {
      gInstalled = nullptr;
      WipeSecrets(profile);
    }
  } installed;

  int64_t code = 0;
  try {
    // Only the connection records are kept aside; the secrets go on with the
    // working profile.
    installed.profile.MpasspointProfile = stored.MpasspointProfile;
    installed.profile.MwirelessProfile = stored.MwirelessProfile;
    installed.profile.MwiredProfile = stored.MwiredProfile;
    ClearWorkingState();
    SetCurrentProfile(std::move(stored));
    code = RunCheckedProfileSteps(kRefreshSteps, stepLog);
  } catch (...) {
    // Every step catches its own; this is what lies between them.
    LogCaughtException("the profile refresh");
    code = InterruptedStepCode();
    Guarded("the profile refresh's connections", [] { ConnectionsFollowStore(LastOperationResult().detail); });
  }

  PalvineProfile& working = Engine().CurrentProfile;
  ProfileAuthFailed().store(working.MAuthFailed);
  std::string time = EventTime();
  if (code == 100) {
    setProfileAddStatus(100);
    SendProfileEvent(true, time, kEventRefreshSucceeded, kEventRefreshFailure);
    return std::string(kRefreshSucceeded);
  }

  // The retry line goes in before the final publish, so the status record
  // the application reads carries it as well as the event.
  if (ProfileAuthFailed().load()) {
    LastOperationResult().detail.append(kRetryUsingUrl).append(working.Mendpoints.MreauthUrl);
  }
  setProfileAddStatus(code);
  std::string document = EncodeOperationResult(LastOperationResult());
  SendProfileEvent(false, time, kEventRefreshSucceeded, kEventRefreshFailure);
  return document;
}

}  // namespace palvine
