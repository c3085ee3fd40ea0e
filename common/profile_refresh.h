#pragma once
// The profile refresh: a stored profile is enrolled again with its own
// endpoints and access token, and its connections are replaced.

#include <string>
#include <string_view>

namespace palvine {

// Step texts (the wired check and the error messages are shared by all steps).
inline constexpr std::string_view kRefreshStep0 = "0. Finding given profile data..";
inline constexpr std::string_view kRefreshStep1 = "1. Getting end points data from server..";
inline constexpr std::string_view kRefreshStep2 = "2. Downloading user info ..";
inline constexpr std::string_view kRefreshStep3 = "3. Downloading passpoint configuration ..";
inline constexpr std::string_view kRefreshStep4 = "4. Downloading certificates ..";
inline constexpr std::string_view kRefreshStep5 = "5. Creating certificate ..";
inline constexpr std::string_view kRefreshStep6 = "6. Installing the network profile ..";
inline constexpr std::string_view kRefreshStep7 = "7. Saving the profile data ..";

// Appended to `detail` when the profile was marked authentication-failed,
// followed by the re-authentication URL.
inline constexpr std::string_view kRetryUsingUrl = "\nRetry using url: ";

// Events (the success type is shared by all operations).
inline constexpr std::string_view kEventRefreshFailure = "refresh_provision_passpoint_failure";
inline constexpr std::string_view kEventRefreshSucceeded = "refresh provisioning successful";

// Return text of a successful refresh (a JSON string).
inline constexpr std::string_view kRefreshSucceeded = "\"Profile refresh successful\"";

// Runs a whole refresh of the stored profile at `index` (decimal text) on the
// caller's thread. Returns the success text, the operation result document,
// or for a bad index an error document {reason, error}.
std::string ProfileRefresh(std::string_view index);

}  // namespace palvine
