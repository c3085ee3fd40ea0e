/*
 * Holds the single engine-wide working state and the steps that replace or empty it, each wiping
 * the secrets of the outgoing working profile before its record is reset; ClearWorkingState also
 * wipes the three network configurations' tokens and publishes an empty failed URL.
 */
#include "common/data/engine_state.h"

#include <utility>

#include "common/data/operation_status.h"

namespace palvine {
namespace {

// Wiped at once rather than when freed: the record may live on.
void WipeText(SecureString& text) { Erase(text); }

template <class Config>
void WipeConfig(Config& config) {
  WipeText(config.MestToken);
  // The token is wiped first; the assignment then returns every other field of the configuration
  // to its default.
  config = Config{};
}

}  // namespace

EngineState& Engine() {
  static EngineState* state = new EngineState();
  return *state;
}

void WipeSecrets(PalvineProfile& p) {
  WipeText(p.McertPassword);
  WipeText(p.MpasspointProfile.MestToken);
  WipeText(p.MwirelessProfile.MestToken);
  WipeText(p.MwiredProfile.MestToken);
  p.Motp.Reset();
  p.MaccessToken.MaccessToken.Reset();
  p.McertPrivatePEM.Reset();
}

void SetCurrentProfile(PalvineProfile p) {
  EngineState& e = Engine();
  WipeSecrets(e.CurrentProfile);
  e.CurrentProfile = PalvineProfile{};
  e.accessToken = AccessTokenData{};
  e.endPoints = EndPointsData{};

  // Fallbacks: an empty configuration URL takes the endpoints' config URL, and empty OTP bytes
  // take the access token's bytes.
  if (p.MconfigEndPointUrl.empty()) p.MconfigEndPointUrl = p.Mendpoints.Mconfig;
  if (p.Motp.empty()) p.Motp = p.MaccessToken.MaccessToken;

  e.CurrentProfile.MconfigEndPointUrl = p.MconfigEndPointUrl;
  e.CurrentProfile.Motp = p.Motp;
  e.CurrentProfile.MaccessToken = p.MaccessToken;
  e.CurrentProfile.Mendpoints = p.Mendpoints;

  // The engine records take the incoming copies by move; `p`, taken by value, still holds its
  // password and OTP bytes, so it is wiped before it goes out of scope.
  e.accessToken = std::move(p.MaccessToken);
  e.endPoints = std::move(p.Mendpoints);
  WipeSecrets(p);
  // The new profile's reauthentication URL is published; ClearWorkingState publishes an empty one.
  PublishFailedUrl(e.CurrentProfile.Mendpoints.MreauthUrl);
}

void ClearWorkingState() {
  EngineState& e = Engine();
  WipeSecrets(e.CurrentProfile);
  e.CurrentProfile = PalvineProfile{};
  e.endPoints = EndPointsData{};
  e.accessToken = AccessTokenData{};
  e.userInfo = UserInfoData{};
  WipeConfig(e.passpointConfig);
  WipeConfig(e.wirelessConfig);
  WipeConfig(e.wiredConfig);
  PublishFailedUrl({});
}

}  // namespace palvine
