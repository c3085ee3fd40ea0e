#pragma once
// The provisioning link: "selvodp:" URL whose "data=" part carries the
// base64 JSON payload with the one-time token and the configuration URL.

#include <string>
#include <string_view>

#include "common/data/records.h"
#include "common/utilities/secure_bytes.h"

namespace palvine {

inline constexpr std::string_view kLinkScheme = "selvodp";
inline constexpr std::string_view kLinkProvision = "provision";
inline constexpr std::string_view kLinkData = "data=";

inline constexpr std::string_view kCouldNotDecodeUri = "could not decode URI data :";
inline constexpr std::string_view kInvalidLinkData = "Invalid data ";
inline constexpr std::string_view kInvalidJsonData = "invalid json data";

// Decodes the link payload into a fresh record: first as the record, then,
// when that fails or leaves `token` empty, as a flat object of text.
void jsonBytesToBrowserData(const SecureBytes& payload, BrowserRedirectData& record);

// Checks the link and records its payload in `browserData` and the working
// profile's token bytes and configuration URL. True when both are non-empty.
bool ParseBrowserData(std::string_view link);

}  // namespace palvine
