#pragma once
// The organisation's network configurations (Passpoint, wireless, wired),
// downloaded with the access token, and the wired configuration derived from
// a wireless one that asks for a wired connection beside it.

#include "common/data/records.h"
#include "common/utilities/secure_bytes.h"

namespace palvine {

// The configuration step of an add or refresh: each download the endpoint
// list offers, in the order Passpoint, wireless, wired (or the derived wired
// configuration); the last request or derivation made decides the result.
bool DownloadNetworkConfig();

// One request each; true when the answer carried an est_token. The decoded
// record replaces the engine-wide copy and the working profile's copy.
bool DownloadPasspointConfig();
bool DownloadWirelesssConfig();
bool DownloadWiredConfig();

// Copies the seven wired fields from the Passpoint copy (when a Passpoint
// endpoint exists) or else the wireless copy into the wired copy; false when
// neither endpoint exists. The working profile's wired copy follows.
bool ComputeWiredConfig();

// Decoders: first as the record, then (on failure or without est_token) as a
// flat object of any values.
void jsonBytesToPasspointConfigData(const SecureBytes& body, PasspointConfigData& record);
void jsonBytesToWirelessConfigData(const SecureBytes& body, WirelessConfigData& record);
void jsonBytesToWiredConfigData(const SecureBytes& body, WiredConfigData& record);

}  // namespace palvine
