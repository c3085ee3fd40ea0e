/*
 * Turns a provisioning link into the working profile's one-time token and configuration URL. The
 * link is percent-unescaped and checked for the scheme, "provision" and "data=" markers. The data
 * piece is then base64-decoded and decoded into the engine's `browserData`, whose token and
 * endpoint are copied into `CurrentProfile`.
 */
#include "common/data/browser_link.h"

#include "common/data/engine_state.h"
#include "common/data/service_api.h"
#include "common/logger/log.h"
#include "common/utilities/base64.h"
#include "common/utilities/percent_escape.h"

namespace palvine {
namespace {

bool Contains(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }

}  // namespace

void jsonBytesToBrowserData(const SecureBytes& payload, BrowserRedirectData& record) {
  // The lambda is the retry test: an answer that decodes but leaves `Mtoken` empty is read again
  // as flat text.
  DecodeServiceAnswer(payload, record, [](const BrowserRedirectData& r) { return r.Mtoken.empty(); }, FlatKind::Text);
}

bool ParseBrowserData(std::string_view link) {
  SecureBytes unescaped;
  std::string error;
  if (!QueryUnescape(link, unescaped, error)) {
    log::Error(std::string(kCouldNotDecodeUri) + error);
    return false;
  }
  std::string_view text = AsText(unescaped);
  // Each marker may sit anywhere in the unescaped text; neither order nor position is checked.
  if (!Contains(text, kLinkScheme) || !Contains(text, kLinkProvision) || !Contains(text, kLinkData)) {
    log::Error(kInvalidLinkData);
    return false;
  }

  // The text between the first "data=" and the next one (or the end).
  std::string_view piece = text.substr(text.find(kLinkData) + kLinkData.size());
  // Only the text up to a second "data=" is kept, and trailing '=' padding is dropped before the
  // raw decode, so "eyJ9==" is decoded as "eyJ9".
  piece = piece.substr(0, piece.find(kLinkData));
  while (!piece.empty() && piece.back() == '=') piece.remove_suffix(1);

  SecureBytes payload;
  size_t at = 0;
  // On failure `at` holds the offset of the offending input byte, which goes into the log line.
  if (!base64::DecodeRawStd(piece, payload, &at)) {
    log::Error(std::string(kCouldNotDecodeUri) + "illegal base64 data at input byte " + std::to_string(at));
    return false;
  }

  json::Json probe;
  // The probe only logs: a payload that is not JSON is still handed to jsonBytesToBrowserData
  // below.
  if (!json::Parse(AsText(payload), probe, error)) log::Error(kInvalidJsonData);

  EngineState& e = Engine();
  jsonBytesToBrowserData(payload, e.browserData);
  // The result is computed first, but the profile is overwritten either way, so a link with an
  // empty token still clears `Motp`.
  bool accepted = !e.browserData.MconfigEndPoint.empty() && !e.browserData.Mtoken.empty();
  e.CurrentProfile.Motp = ByteString::FromText(e.browserData.Mtoken);
  e.CurrentProfile.MconfigEndPointUrl = e.browserData.MconfigEndPoint;
  return accepted;
}

}  // namespace palvine
