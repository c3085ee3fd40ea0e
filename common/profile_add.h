#pragma once
// The profile add: a provisioning link becomes an enrolled, installed and
// stored profile.

#include <string>
#include <string_view>

namespace palvine {

// Step texts.
inline constexpr std::string_view kAddStep0 = "0. Parsing Browser data..";
inline constexpr std::string_view kAddStep1 = "1. Getting end points data from server..";
inline constexpr std::string_view kAddStep2 = "2. Downloading access token..";
inline constexpr std::string_view kAddStep3 = "3. Downloading user info ..";
inline constexpr std::string_view kAddStep4 = "4. Downloading network configuration ..";
inline constexpr std::string_view kAddStep5 = "5. Downloading certificates ..";
inline constexpr std::string_view kAddStep6 = "6. Creating certificate ..";
inline constexpr std::string_view kAddStep7 = "7. Installing the network profile ..";
inline constexpr std::string_view kAddStep8 = "8. Saving the profile data ..";

// Wired check texts (shared with the refresh).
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

// Events.
inline constexpr std::string_view kEventSuccess = "provision_passpoint_success";
inline constexpr std::string_view kEventFailure = "provision_passpoint_failure";
inline constexpr std::string_view kEventAddSucceeded = "provisioning successful";
inline constexpr std::string_view kAddEncodeFailed = "Error Adding profiles ";
inline constexpr std::string_view kBackgroundStartFailed = "Unable to start the add in the background, running it now: ";

// Runs a whole add on the caller's thread; the operation result document.
std::string ProfileAdd(std::string_view link);
// Waits for the previous background add to end, resets the status and
// starts the add in the background.
void ProfileAddAsync(std::string_view link);
// Blocks until no background add runs (tests and shutdown).
void WaitForBackgroundAdd();

// Outcome of the wired check shared by the add and the refresh.
enum class WiredCheck { Ok, Warned, Failed };
// Appends the check's notes to `stepLog` and logs them.
WiredCheck CheckWiredInterface(std::string& stepLog);

}  // namespace palvine

#include <cstdint>
#include <span>

namespace palvine {

// One step of an add or refresh: its text, operation, success code and error.
struct ProfileStep {
  std::string_view text;
  bool (*run)();
  int64_t code;
  std::string_view error;
};

// Stores the log and the error in the operation result, sets the auth-failed
// flag from the working profile (before the code is first seen) and
// publishes the failure code.
void FailProfileStep(const std::string& stepLog, std::string_view error, int64_t code);

// Runs the steps in order, publishing each success code. Returns 0 when all
// succeeded, otherwise the failure code already published.
int64_t RunProfileSteps(std::span<const ProfileStep> steps, std::string& stepLog);

// The wired check, then the steps; on success the operation result holds
// `result` true and the whole log. Returns 100 or the failure code.
int64_t RunCheckedProfileSteps(std::span<const ProfileStep> steps, std::string& stepLog);

// The failure code of the step an exception interrupted, from the last
// published code (a final code is kept). Step codes climb by ten.
int64_t InterruptedStepCode();

// The event time: local time with seconds and the zone offset.
std::string EventTime();

}  // namespace palvine
