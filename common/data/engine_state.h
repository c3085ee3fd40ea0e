#pragma once
// The engine-wide working state: the working profile and the copies of the
// last downloaded records through which the steps of an operation hand over.
// Unguarded: only one profile operation runs at a time.

#include <string>

#include "common/data/csr_attributes.h"
#include "common/data/records.h"

namespace palvine {

struct EngineState {
  PalvineProfile CurrentProfile;
  BrowserRedirectData browserData;
  EndPointsData endPoints;
  AccessTokenData accessToken;
  UserInfoData userInfo;
  PasspointConfigData passpointConfig;
  WirelessConfigData wirelessConfig;
  WiredConfigData wiredConfig;
  CSRAttributes csrAttributes;  // in force for the next certificate request
  Certificates certificateData;
  std::string userAgentCache;
};

// Created empty on first use and never destroyed: a background add may still
// run while the process exits.
EngineState& Engine();

// Makes a copy of a stored profile the working profile: only its configuration
// URL, token bytes, access token and endpoints are taken; everything else of
// the working profile starts empty. `accessToken` and `endPoints` follow it.
void SetCurrentProfile(PalvineProfile p);

// Start of an add or refresh: empties the working profile and the copies of
// the downloaded records (endpoints, access token, user information and the
// three network configurations), wiping the secrets they held.
void ClearWorkingState();

// Overwrites the secrets a record holds before it is dropped.
void WipeSecrets(PalvineProfile& p);

}  // namespace palvine
