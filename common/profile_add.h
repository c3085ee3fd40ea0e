#pragma once
// The profile add: a provisioning link becomes an enrolled, installed and
// stored profile.

#include <string>
#include <string_view>

#include "common/profile_steps.h"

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

// Events.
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

}  // namespace palvine
