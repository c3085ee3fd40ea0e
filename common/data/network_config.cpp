/*
 * Fetches the Passpoint, wireless and wired configurations from the endpoints kept in Engine() and
 * stores each decoded record twice: in the engine-wide copy and in the working profile's copy. One
 * template posts with the access token, decodes the answer and replaces both copies.
 * DownloadNetworkConfig runs the downloads in a fixed order. When there is no wired endpoint but a
 * profile asks for a dual wired network, it derives the wired record from the Passpoint or
 * wireless copy instead.
 */
#include "common/data/network_config.h"

#include <string>
#include <utility>

#include "common/data/engine_state.h"
#include "common/data/service_api.h"

namespace palvine {

void jsonBytesToPasspointConfigData(const SecureBytes& body, PasspointConfigData& record) {
  // The lambda reports a record that lacks its est_token; the wireless and wired decoders below
  // pass the same test.
  DecodeServiceAnswer(body, record, [](const PasspointConfigData& r) { return r.MestToken.empty(); }, FlatKind::Any);
}

void jsonBytesToWirelessConfigData(const SecureBytes& body, WirelessConfigData& record) {
  DecodeServiceAnswer(body, record, [](const WirelessConfigData& r) { return r.MestToken.empty(); }, FlatKind::Any);
}

void jsonBytesToWiredConfigData(const SecureBytes& body, WiredConfigData& record) {
  DecodeServiceAnswer(body, record, [](const WiredConfigData& r) { return r.MestToken.empty(); }, FlatKind::Any);
}

namespace {

// One configuration download: POST with the access token, then the decoded
// record replaces both copies, whatever it holds.
template <class Record, class DecodeFn>
bool DownloadConfig(const std::string& url, Record& engineCopy, Record& profileCopy, DecodeFn decode) {
  ServiceAnswer answer = SendKeyedDownload(https::Method::Post, url, Engine().accessToken.MaccessToken.text());
  // A failed request returns before decoding, so both stored copies keep their previous contents.
  if (!answer.ok) return false;

  Record record;
  decode(answer.body, record);
  // Read before the move below, which may empty the token; an answer without est_token still
  // replaces both copies and yields false.
  bool received = !record.MestToken.empty();
  WipeRecord(engineCopy);
  engineCopy = record;
  WipeRecord(profileCopy);
  profileCopy = std::move(record);
  return received;
}

template <class Source>
void CopyWiredFields(const Source& source, WiredConfigData& wired) {
  wired.MorganizationName = source.MorganizationName;
  wired.MauthMethod = source.MauthMethod;
  wired.MrecommendedIdentity = source.MrecommendedIdentity;
  wired.MuserName = source.MuserName;
  wired.MserverTrustCa = source.MserverTrustCa;
  wired.MestEndpoint = source.MestEndpoint;
  // The old token is erased before the new one is assigned; wired fields not listed here keep
  // their values.
  Erase(wired.MestToken);
  wired.MestToken = source.MestToken;
}

}  // namespace

bool DownloadPasspointConfig() {
  EngineState& e = Engine();
  return DownloadConfig(e.endPoints.Mpasspoint, e.passpointConfig, e.CurrentProfile.MpasspointProfile,
                        jsonBytesToPasspointConfigData);
}

bool DownloadWirelesssConfig() {
  EngineState& e = Engine();
  return DownloadConfig(e.endPoints.Mwireless, e.wirelessConfig, e.CurrentProfile.MwirelessProfile,
                        jsonBytesToWirelessConfigData);
}

bool DownloadWiredConfig() {
  EngineState& e = Engine();
  return DownloadConfig(e.endPoints.Mwired, e.wiredConfig, e.CurrentProfile.MwiredProfile,
                        jsonBytesToWiredConfigData);
}

bool ComputeWiredConfig() {
  EngineState& e = Engine();
  bool derived = true;
  if (!e.endPoints.Mpasspoint.empty()) {
    CopyWiredFields(e.passpointConfig, e.wiredConfig);
  } else if (!e.endPoints.Mwireless.empty()) {
    CopyWiredFields(e.wirelessConfig, e.wiredConfig);
  } else {
    derived = false;
  }
  // Refreshed even when nothing was derived, so the profile copy matches the engine-wide wired
  // record.
  WipeRecord(e.CurrentProfile.MwiredProfile);
  e.CurrentProfile.MwiredProfile = e.wiredConfig;
  return derived;
}

bool DownloadNetworkConfig() {
  EngineState& e = Engine();
  bool result = false;
  // Example: Passpoint succeeds and wireless fails, so the result is false; a wired endpoint
  // returns its own outcome and skips derivation.
  if (!e.endPoints.Mpasspoint.empty()) result = DownloadPasspointConfig();
  if (!e.endPoints.Mwireless.empty()) result = DownloadWirelesssConfig();
  if (!e.endPoints.Mwired.empty()) return DownloadWiredConfig();
  // These flags come from the profile copies, which the downloads above have just replaced if
  // their endpoints existed.
  if (e.CurrentProfile.MpasspointProfile.MdualWiredNetwork || e.CurrentProfile.MwirelessProfile.MdualWiredNetwork) {
    return ComputeWiredConfig();
  }
  return result;
}

}  // namespace palvine
