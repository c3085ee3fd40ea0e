#pragma once
// What the engine tells the provisioning service about this machine: the
// identity files, the User-Agent built from them, the
// machine UUID, the login name and the decimal-to-hex form of serials.

#include <string>
#include <string_view>

namespace palvine {

// Identity files (read afresh at every call).
inline constexpr std::string_view kMachineIdPath = "/etc/machine-id";
inline constexpr std::string_view kDbusMachineIdPath = "/var/lib/dbus/machine-id";
inline constexpr std::string_view kOsReleasePath = "/etc/os-release";
inline constexpr std::string_view kKernelNamePath = "/proc/sys/kernel/ostype";
inline constexpr std::string_view kKernelReleasePath = "/proc/sys/kernel/osrelease";
inline constexpr std::string_view kSysVendorPath = "/sys/class/dmi/id/sys_vendor";
inline constexpr std::string_view kProductFamilyPath = "/sys/class/dmi/id/product_family";
inline constexpr std::string_view kProductNamePath = "/sys/class/dmi/id/product_name";

inline constexpr std::string_view kProductToken = "SelvoPalvine";
inline constexpr std::string_view kUnidentifiedDevice = "UNIDENTIFIED";
inline constexpr std::string_view kEmptyDeviceName = "NULL";
inline constexpr std::string_view kFallbackUuidPrefix = "00000";
inline constexpr int kFallbackUuidRandomHex = 27;

// Log texts and error values.
inline constexpr std::string_view kCouldNotLocateFile = "Could not locate file : ";
inline constexpr std::string_view kCouldNotLocateOsRelease = "Could not locate os-release file : ";
inline constexpr std::string_view kCouldNotFind = "Could not find ";
inline constexpr std::string_view kFromOsRelease = " from os-release ";
inline constexpr std::string_view kNoMachineId = "unable to get the machine id";
inline constexpr std::string_view kFailedMachineId = "Failed to get machine ID";
inline constexpr std::string_view kRandomHexShort = "Failed to generate required length of random bytes";
inline constexpr std::string_view kEmptyDecimal = "Empty decimal String";
inline constexpr std::string_view kInvalidDecimal = "Invalid decimal string: ";

// The whole file with every "\n" removed and every " " turned into "_".
std::string ConvertToSingleWord(std::string_view text);
// Single-word reading of a file; logs and gives "" when it cannot be read.
std::string ReadPropertyFromFile(std::string_view path);

// /etc/machine-id, else /var/lib/dbus/machine-id (single-word readings).
bool GetUniqueMachineId(std::string& id, std::string& error);
// The identifier cut 8-4-4-4-rest with dashes; one shorter than 20 characters
// unchanged. Without any identifier: "00000" and 27 random hex characters,
// drawn once per process so this machine keeps recognising its credential.
std::string GetUUID();

// Value of `key` in /etc/os-release without its double quotes, or "".
std::string GetOsID(std::string_view key);
std::string GetKernelName();
std::string GetKernelVersion();
std::string GetManufacturerName();
// Raw file contents, path-escaped (trailing newline included as %0A).
std::string GetManufacturerModel();
std::string GetDeviceName();

// The User-Agent text from the identity files, read afresh at every call
// (requests carry the engine's cached copy, see GetUserAgent).
std::string BuildUserAgent();

// `n` lower-case hex characters from the process-wide deterministic generator
// (not the cryptographic source); "" when n is not positive.
std::string generateRandomhex(int n);

// Login name of the process's user id; logs and gives "" when unknown.
std::string GetCurrentUserName();

// Upper-case hexadecimal form of a signed decimal integer of any length.
// Written by hand: OpenSSL's BN conversions pad ("0A") and accept trailing junk.
bool DecimalToHex(std::string_view decimal, std::string& hex, std::string& error);

}  // namespace palvine
