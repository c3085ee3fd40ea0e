#pragma once
// Several organisations for one engine, each on its own test service, and
// what the tests check of the connections their profiles share or replace.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "common/data/records.h"
#include "tests/support/net_service.h"
#include "tests/support/peer_process.h"
#include "tests/support/provisioning_service.h"

namespace palvine::test {

// The scenario of an organisation with its own access token, name and
// wireless network (identity `identity`); `more` is merged over it.
nlohmann::json OrganisationScenario(std::string_view organisation, std::string_view ssid, std::string_view identity,
                                    std::string_view accessToken,
                                    const nlohmann::json& more = nlohmann::json::object());

// Trust in every given service's CA at once, until scope end: SSL_CERT_FILE
// names a bundle written into `folder`.
class TrustEvery {
 public:
  TrustEvery(const std::string& folder, const std::vector<const ProvisioningService*>& services);

 private:
  std::unique_ptr<ScopedEnv> env_;
};

// The profiles in a store file, decrypted with the storage key of $HOME.
std::vector<PalvineProfile> StoredProfilesIn(const std::string& storePath);
// Writes them as the store file, encrypted as the engine does (a data folder
// left by an earlier version, say).
void WriteStoredProfiles(const std::string& storePath, const std::vector<PalvineProfile>& profiles);

// The regular files under `folder` (at any depth) holding `bytes`.
std::vector<std::string> FilesHolding(const std::string& folder, std::string_view bytes);

// Whether the connection files of `connection` in the data folder carry
// `profile`'s credential: the certificate file starts with its device
// certificate and the key file (PEM or PKCS#12) opens with its password and
// holds that certificate's key. `why` says what did not match.
bool ConnectionFilesCarry(const std::string& dataFolder, std::string_view connection, const PalvineProfile& profile,
                          std::string& why);

// The stand-in's journal entries that name `connection` (first parameter).
std::vector<ServiceRequest> CallsNaming(const std::vector<ServiceRequest>& journal, std::string_view connection);

}  // namespace palvine::test
