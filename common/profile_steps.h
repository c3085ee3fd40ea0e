#pragma once
// What the add, the refresh and the delete share: the step runner, the wired
// check, the step error messages and the operation's event.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "common/utilities/secure_bytes.h"

namespace palvine {

// Wired check texts.
inline constexpr std::string_view kNoWiredCapability = "This device does not have wired capability.\n";
inline constexpr std::string_view kWiredOnlyNoInterfaceLog = "Adding a wired only profile. No wired interface found.";
inline constexpr std::string_view kNoWiredInterfaceLog =
    "No wired interface found. Wired configurations won't be added.";
inline constexpr std::string_view kNoWiredInterfaceNote = " WARNING: No wired interface found.";

// Error messages of the steps (the failure events' message).
inline constexpr std::string_view kErrorInvalidSyntax = "invalid syntax";
inline constexpr std::string_view kErrorNetwork = "Network";
inline constexpr std::string_view kErrorNoWiredInterface =
    "No Wired Interface Found In The Device. Cannot Add Wired Profile.";
inline constexpr std::string_view kErrorDownload = "Download";
inline constexpr std::string_view kErrorCertificate = "Certificate";
inline constexpr std::string_view kErrorEst = "EST";
inline constexpr std::string_view kErrorConfiguration = "Configuration";
inline constexpr std::string_view kErrorFile = "File";

// Event types.
inline constexpr std::string_view kEventSuccess = "provision_passpoint_success";
inline constexpr std::string_view kEventFailure = "provision_passpoint_failure";

// One step of an add or refresh: its text, operation, success code and error.
struct ProfileStep {
  std::string_view text;
  bool (*run)();
  int64_t code;
  std::string_view error;
};

// Stores the log and the error in the operation result, brings the
// connections the operation changed in line with the store, sets the
// auth-failed flag from the working profile (before the code is first seen)
// and publishes the failure code.
void FailProfileStep(const std::string& stepLog, std::string_view error, int64_t code);

// Runs the steps in order, publishing each success code. Returns 0 when all
// succeeded, otherwise the failure code already published.
int64_t RunProfileSteps(std::span<const ProfileStep> steps, std::string& stepLog);

// The wired check, then the steps; on success the connections follow the
// store and the operation result holds `result` true and the whole log.
// Returns 100 or the failure code.
int64_t RunCheckedProfileSteps(std::span<const ProfileStep> steps, std::string& stepLog);

// The failure code of the step an exception interrupted, from the last
// published code (a final code is kept). Step codes climb by ten.
int64_t InterruptedStepCode();

// Outcome of the wired check before the steps of an add or refresh.
enum class WiredCheck { Ok, Warned, Failed };
// Appends the check's notes to `stepLog` and logs them.
WiredCheck CheckWiredInterface(std::string& stepLog);

// The event time: local time with seconds and the zone offset.
std::string EventTime();

// Sends the operation's event: on success kEventSuccess with
// `successMessage`, otherwise `failureType` with the operation result's error
// and log. `url` and `key` as SendEventLog takes them; by default the events
// endpoint held now and an API key that is present but empty. Its outcome
// changes nothing.
void SendProfileEvent(bool success, const std::string& time, std::string_view successMessage,
                      std::string_view failureType, std::string_view url = {},
                      const std::optional<SecureBytes>& key = SecureBytes{});

}  // namespace palvine
