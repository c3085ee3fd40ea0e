#pragma once
// The profile delete: a stored profile's connections, certificate files and
// store entry are removed.

#include <string>
#include <string_view>

namespace palvine {

// Step log texts.
inline constexpr std::string_view kDeleteStep0 = "0. Finding given profile data..";
inline constexpr std::string_view kDeleteInvalidIndex = "Invalid index\n";
inline constexpr std::string_view kDeleteErrorParsingIndex = "Error parsing index\n";
inline constexpr std::string_view kDeleteStep2 = "2.. Deleting network entry..";
inline constexpr std::string_view kDeleteErrorOccured = "Error occured  \n";
inline constexpr std::string_view kDeleteStep3 = "3.. Deleting Certificates..";
inline constexpr std::string_view kDeleteCertificatesIgnored = "Error in deleting cerificate. Ignoring\n";
inline constexpr std::string_view kDeleteStep4 = "4.. Deleting profile..";

// Log texts (the "removed" ones of the connections are network_connections.h's),
// each followed by the connection's name.
inline constexpr std::string_view kWiredConfigNotRemoved = "Wired config not removed  : ";
inline constexpr std::string_view kWirelessConfigNotRemoved = "Wireless config not removed  : ";
inline constexpr std::string_view kWiredFilesRemoved = "Wired config files removed";
inline constexpr std::string_view kWiredFilesNotRemoved = "Wired config files not removed";
inline constexpr std::string_view kWirelessFilesRemoved = "Wireless config files removed";
inline constexpr std::string_view kWirelessFilesNotRemoved = "Wireless config files not removed";
inline constexpr std::string_view kErrorDeletingCertificate = "Error in deleting cerificate.";
// INFO + the connection's name: another stored profile names the connection,
// so it and its files stay.
inline constexpr std::string_view kConnectionKeptForAnotherProfile =
    "Connection and files kept, another profile uses them : ";

// Message of the success event (the event types are the add's).
inline constexpr std::string_view kEventDeleteSucceeded = "profile deletion successfull";

// Deletes the stored profile at `index` (decimal text) on the caller's
// thread; the operation result as an indented document.
std::string ProfileDelete(std::string_view index);

}  // namespace palvine
