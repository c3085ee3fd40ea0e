#pragma once
// The profile list the window shows, the profile index of the operations and
// the re-authentication URL.

#include <cstdint>
#include <string>
#include <string_view>

#include "common/data/records.h"

namespace palvine {

inline constexpr std::string_view kProfilesFound = "Profiles found :";
inline constexpr std::string_view kListing = "Listing...";
inline constexpr std::string_view kValueOutOfRange = "value out of range";
inline constexpr std::string_view kRangeErrorReason = "Range Error";
inline constexpr std::string_view kParseErrorReason = "Error parsing index";

enum class IndexError { None, Parse, Range };

// Parses `text` as a signed decimal index, synchronises the store and copies
// the stored profile there, as FindListedProfile finds it (a profile gone
// since the list was read is a Range error). `message` holds the error's text
// on failure; `occurrence` as FindListedProfile gives it.
IndexError getProfileByStringIndex(std::string_view text, PalvineProfile& out, std::string& message,
                                   size_t* occurrence = nullptr);

// The names a profile is listed under; `ssid` also names its certificate files.
std::string ListedFriendlyName(const PalvineProfile& p);
std::string ListedSsid(const PalvineProfile& p);

std::string ProfileList();
int64_t ProfileCount();
std::string ProfileGetFailedUrl();

}  // namespace palvine
