#include "common/profile_add.h"

#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <system_error>
#include <thread>

#include "common/data/browser_link.h"
#include "common/data/engine_state.h"
#include "common/data/est.h"
#include "common/data/https_client.h"
#include "common/data/network_config.h"
#include "common/data/operation_status.h"
#include "common/data/profile_store.h"
#include "common/data/service_api.h"
#include "common/logger/log.h"
#include "common/network_connections.h"
#include "common/utilities/c_boundary.h"
#include "common/utilities/json_codec.h"

namespace palvine {
namespace {

struct BackgroundAdd {
  std::mutex mutex;
  std::condition_variable ended;
  bool running = false;
  // The last add's thread, joined once it has ended: only then have the TLS
  // library's per-thread states been released.
  std::mutex threadMutex;
  std::thread thread;
};

// Never destroyed: the background add may outlive static destruction.
BackgroundAdd& Background() {
  static BackgroundAdd* state = new BackgroundAdd();
  return *state;
}

// After the last add has published its end.
void JoinEndedAdd(BackgroundAdd& background) {
  std::lock_guard lock(background.threadMutex);
  if (background.thread.joinable()) background.thread.join();
}

bool InstallWorkingProfile() {
  const PalvineProfile& working = Engine().CurrentProfile;
  // A re-add replaces the stored entry: its connections follow the store
  // afterwards, whatever the add's outcome (renamed ones go).
  VisitProfiles([&](const std::vector<PalvineProfile>& stored, uint64_t) {
    for (const PalvineProfile& p : stored) {
      if (SaveReplaces(p, working)) NoteConnectionsOf(p);
    }
  });
  return InstallNetworkProfileRPC(working);
}

constexpr ProfileStep kAddSteps[] = {
    {kAddStep2, DownloadAccessToken, 30, kErrorDownload},
    {kAddStep3, DownloadUserInfo, 40, kErrorDownload},
    {kAddStep4, DownloadNetworkConfig, 50, kErrorDownload},
    {kAddStep5, DownloadAndSaveCertificates, 60, kErrorCertificate},
    {kAddStep6, DownloadCertificateUsingEST, 70, kErrorEst},
    {kAddStep7, InstallWorkingProfile, 80, kErrorConfiguration},
    {kAddStep8, SaveCurrentProfile, 90, kErrorFile},
};

// Runs the add; returns the final code (100 or the failure code).
int64_t RunAdd(std::string_view link) {
  ResetOperationResult();
  ClearWorkingState();
  std::string stepLog;

  if (!Guarded(kAddStep0, false, [&] { return ParseBrowserData(link); })) {
    stepLog.append(kAddStep0).append(kStepFailed);
    FailProfileStep(stepLog, kErrorInvalidSyntax, -9);
    return -9;
  }
  stepLog.append(kAddStep0).append(kStepDone);
  setProfileAddStatus(10);

  static constexpr ProfileStep kEndpoints[] = {{kAddStep1, GetEndPointsFromServer, 20, kErrorNetwork}};
  if (int64_t failed = RunProfileSteps(kEndpoints, stepLog)) return failed;

  return RunCheckedProfileSteps(kAddSteps, stepLog);
}

// The add is over: the link's one-time token and the access token are of no
// further use in memory.
void WipeWorkingTokens() {
  Engine().accessToken.MaccessToken.Reset();
  Engine().CurrentProfile.MaccessToken.MaccessToken.Reset();
  Erase(Engine().browserData.Mtoken);
}

}  // namespace

std::string ProfileAdd(std::string_view link) {
  OperationGuard operation;
  BeginConnectionChanges();
  struct WipeOnExit {
    ~WipeOnExit() { WipeWorkingTokens(); }
  } wipe;
  int64_t code = 0;
  try {
    code = RunAdd(link);
  } catch (...) {
    // Every step catches its own; this is what lies between them.
    LogCaughtException("the profile add");
    code = InterruptedStepCode();
    Guarded("the profile add's connections", [] { ConnectionsFollowStore(LastOperationResult().detail); });
  }
  try {
    std::string time = EventTime();
    bool success = code == 100;
    if (success) {
      ProfileAuthFailed().store(Engine().CurrentProfile.MAuthFailed);
      setProfileAddStatus(100);
      SendProfileEvent(true, time, kEventAddSucceeded, kEventFailure);
    } else {
      SendProfileEvent(false, time, kEventAddSucceeded, kEventFailure);
      setProfileAddStatus(code);
    }
    ProfileAuthFailed().store(Engine().CurrentProfile.MAuthFailed);
    return EncodeOperationResult(LastOperationResult());
  } catch (...) {
    // The caller logs it; the final code must be out before.
    if (ProfileAddStatusPercent() != code) setProfileAddStatus(code);
    throw;
  }
}

void WaitForBackgroundAdd() {
  BackgroundAdd& background = Background();
  {
    std::unique_lock lock(background.mutex);
    background.ended.wait(lock, [&] { return !background.running; });
  }
  JoinEndedAdd(background);
}

void ProfileAddAsync(std::string_view link) {
  static std::once_flag exitWait;
  std::call_once(exitWait, [] {
    // A process that ends right after the final code would tear down the TLS
    // library and the engine's state under the add's last post: exit waits
    // for the add first. Handlers run in reverse order, so the TLS library's
    // own clean-up is registered before this one.
    https::GlobalInit();
    std::atexit([] { WaitForBackgroundAdd(); });
  });
  std::string copy(link);
  BackgroundAdd& background = Background();
  {
    // The previous add may still be sending its event after its final code:
    // its tail must not touch the state of the new one.
    std::unique_lock lock(background.mutex);
    background.ended.wait(lock, [&] { return !background.running; });
    background.running = true;
  }
  JoinEndedAdd(background);
  // From here on the add must end through `run`, or no later add could start.
  Guarded("the profile add's start", [] { ResetProfileAddStatus(); });  // resets before it logs
  ProfileAuthFailed().store(false);
  auto run = [](std::string link) {
    // The status already carries the outcome; the thread must end cleanly
    // whatever happened, or no later add could start.
    Guarded("the background add", [&] { ProfileAdd(link); });
    Erase(link);
    BackgroundAdd& state = Background();
    {
      std::lock_guard lock(state.mutex);
      state.running = false;
    }
    state.ended.notify_all();
  };
  try {
    std::lock_guard lock(background.threadMutex);
    background.thread = std::thread(run, copy);
  } catch (const std::exception& e) {
    Guarded("the profile add's start", [&] { log::Error(std::string(kBackgroundStartFailed) + e.what()); });
    run(std::move(copy));
  } catch (...) {
    // Whatever else the start threw, the add must still end through `run`.
    Guarded("the profile add's start", [] { log::Error(std::string(kBackgroundStartFailed) + "unknown exception"); });
    run(std::move(copy));
  }
  Erase(copy);
}

}  // namespace palvine
