/*
 * Runs the numbered steps of a profile operation and publishes its progress.
 * RunCheckedProfileSteps does the wired check first. RunProfileSteps then runs each step under
 * Guarded, adds its text and outcome to the shared step log, and publishes the step's success
 * code. A failed step goes through FailProfileStep, which stores the log and the error in
 * LastOperationResult and publishes a negative code. SendProfileEvent later builds its event from
 * that same operation result.
 */
#include "common/profile_steps.h"

#include "common/data/engine_state.h"
#include "common/data/operation_status.h"
#include "common/data/service_api.h"
#include "common/logger/log.h"
#include "common/network/devices.h"
#include "common/network_connections.h"
#include "common/utilities/c_boundary.h"

namespace palvine {

void FailProfileStep(const std::string& stepLog, std::string_view error, int64_t code) {
  DisplayProfileOperationFormat& result = LastOperationResult();
  result.detail = stepLog;
  // Before the code is out: the window may start the next operation on it.
  ConnectionsFollowStore(result.detail);
  result.error = std::string(error);
  ProfileAuthFailed().store(Engine().CurrentProfile.MAuthFailed);
  setProfileAddStatus(code);
}

int64_t RunProfileSteps(std::span<const ProfileStep> steps, std::string& stepLog) {
  for (const ProfileStep& step : steps) {
    stepLog.append(step.text);
    // An exception fails its step like any other failure of it.
    if (!Guarded(step.text, false, step.run)) {
      stepLog.append(kStepFailed);
      // Example: a step with code 20 fails, so the code is -(20 - 1) = -19. InterruptedStepCode
      // also gives -19 when an exception comes after the last published code, 10.
      int64_t code = -(step.code - 1);
      FailProfileStep(stepLog, step.error, code);
      return code;
    }
    stepLog.append(kStepDone);
    setProfileAddStatus(step.code);
  }
  return 0;
}

int64_t RunCheckedProfileSteps(std::span<const ProfileStep> steps, std::string& stepLog) {
  if (CheckWiredInterface(stepLog) == WiredCheck::Failed) {
    // The steps never run. The log already ends with the check's failure note.
    FailProfileStep(stepLog, kErrorNoWiredInterface, -18);
    return -18;
  }
  if (int64_t failed = RunProfileSteps(steps, stepLog)) return failed;
  ConnectionsFollowStore(stepLog);
  DisplayProfileOperationFormat& result = LastOperationResult();
  result.result = true;
  // On success the whole log replaces `detail`, including the step 0 line and any wired warning.
  result.detail = stepLog;
  return 100;
}

WiredCheck CheckWiredInterface(std::string& stepLog) {
  // A query that throws found no interface, like one the bus refuses.
  if (!Guarded("the wired interface check", std::string(), [] { return GetInterfaceName(false); }).empty()) {
    return WiredCheck::Ok;
  }
  const EndPointsData& endpoints = Engine().endPoints;
  // With no wireless and no passpoint endpoints, only wired connections could be installed, so the
  // operation cannot go on.
  if (endpoints.Mwireless.empty() && endpoints.Mpasspoint.empty()) {
    stepLog.append(kNoWiredCapability);
    log::Error(kWiredOnlyNoInterfaceLog);
    stepLog.append(kStepFailed);
    return WiredCheck::Failed;
  }
  log::Warn(kNoWiredInterfaceLog);
  stepLog.append(kNoWiredInterfaceNote);
  return WiredCheck::Warned;
}

int64_t InterruptedStepCode() {
  int64_t code = ProfileAddStatusPercent();
  // Example: a last published code of 50 gives -59. A code of 100, or one that is already
  // negative, is returned unchanged.
  return code >= 0 && code < 100 ? -(code + 9) : code;
}

std::string EventTime() { return FormatRfc3339Seconds(Time::Now()); }

void SendProfileEvent(bool success, const std::string& time, std::string_view successMessage,
                      std::string_view failureType, std::string_view url, const std::optional<SecureBytes>& key) {
  const DisplayProfileOperationFormat& result = LastOperationResult();
  ProvisioningEvent event;
  event.MeventType = success ? kEventSuccess : failureType;
  event.Mtimestamp = time;
  // On failure the event's message is the stored error, or empty if none was set.
  event.Mmessage = success ? std::string(successMessage) : result.error.value_or("");
  event.Mdetail = success ? std::string() : result.detail;
  SendEventLog(event, url, key);
}

}  // namespace palvine
