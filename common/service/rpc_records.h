#pragma once
// The request and reply the local network service exchanges as JSON texts
// inside its one RPC method.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/utilities/secure_bytes.h"

namespace palvine {

inline constexpr std::string_view kRequestMethodKey = "method";
inline constexpr std::string_view kRequestParamsKey = "params";
inline constexpr std::string_view kResponseErrorKey = "error";
inline constexpr std::string_view kResponseDataKey = "data";

struct CommonRequest {
  std::string Method;
  std::optional<std::vector<std::string>> Parameters;  // never set: null

  // Parameters carry the key password.
  void Wipe();
};

struct CommonResponse {
  // Only a null or absent `error` decodes, so a decoded reply never holds one;
  // the member records whether the key was present at all.
  bool ErrPresent = false;
  std::string Data;
};

// Compact JSON in a wiping buffer.
SecureBytes EncodeCommonRequest(const CommonRequest& request);

// Fails (with a cause in `error`) on text that is not such JSON, on members
// of the wrong type and on an `error` that is neither null nor absent, whose
// content is not looked at.
bool DecodeCommonResponse(std::string_view text, CommonResponse& out, std::string& error);

}  // namespace palvine
