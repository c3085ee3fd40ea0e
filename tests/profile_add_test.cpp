#include "common/profile_add.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <thread>

#include <nlohmann/json.hpp>

#include "common/data/engine_state.h"
#include "common/data/profile_store.h"
#include "common/operation_status.h"
#include "common/utilities/base64.h"
#include "common/utilities/encryption.h"
#include "lib/palvine.h"
#include "tests/support/provisioning_world.h"

namespace palvine {
namespace {

using test::ProvisioningWorld;

std::string Take(int64_t (*call)(char**)) {
  char* text = nullptr;
  int64_t n = call(&text);
  std::string copy(text, static_cast<size_t>(n));
  std::free(text);
  return copy;
}

std::string FullSuccessLog() {
  std::string log;
  for (auto text : {kAddStep0, kAddStep1, kAddStep2, kAddStep3, kAddStep4, kAddStep5, kAddStep6, kAddStep7, kAddStep8})
    log.append(text).append(kStepDone);
  return log;
}

// Polls the progress code until the add ends, collecting every code seen.
std::vector<int64_t> PollUntilDone() {
  std::vector<int64_t> seen;
  for (int i = 0; i < 6000; ++i) {
    int64_t code = Lib_ProfileAddStatusPercent();
    if (seen.empty() || seen.back() != code) seen.push_back(code);
    if (code == 100 || code < 0) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  WaitForBackgroundAdd();
  return seen;
}

std::vector<PalvineProfile> StoredProfiles(const ProvisioningWorld& world) {
  SecureBytes plain;
  std::string error;
  EXPECT_TRUE(encryption::DecryptBytesWithSecureGPG(ToSecureBytes(test::ReadFile(world.DataFile("profiles.wyqdata"))),
                                                    plain, error))
      << error;
  std::vector<PalvineProfile> profiles;
  EXPECT_TRUE(FromJsonText(AsText(plain), profiles, error)) << error;
  return profiles;
}

TEST(ProfileAdd, SuccessEndToEnd) {
  ProvisioningWorld world;
  Lib_ProfileAddAsync(world.Link().c_str());
  std::vector<int64_t> seen = PollUntilDone();
  // Every code in order (a fast step may be skipped by the poller, never reordered).
  ASSERT_FALSE(seen.empty());
  EXPECT_EQ(seen.back(), 100);
  for (size_t i = 1; i < seen.size(); ++i) EXPECT_LT(seen[i - 1], seen[i]);

  nlohmann::json status = nlohmann::json::parse(Take(Lib_ProfileAddStatusDetail));
  EXPECT_EQ(status["result"], true);
  EXPECT_EQ(status["detail"], FullSuccessLog());
  EXPECT_TRUE(status["error"].is_null());
  EXPECT_FALSE(Lib_ProfileAddStatusAuthFailed());

  auto profiles = StoredProfiles(world);
  ASSERT_EQ(profiles.size(), 1u);
  EXPECT_TRUE(profiles[0].McertPublicPEM.text().starts_with("-----BEGIN CERTIFICATE-----\n"));
  EXPECT_EQ(profiles[0].MaccessToken.MaccessToken.text(), "access-token-1");
  EXPECT_EQ(profiles[0].Motp.text(), "one-time-token-1");
  EXPECT_EQ(profiles[0].MwirelessProfile.Mssid, "TestWireless");
  EXPECT_FALSE(profiles[0].MexpiresOn.IsZero());

  auto calls = world.netService().Journal();
  ASSERT_FALSE(calls.empty());
  EXPECT_EQ(calls[0].method, "add_network_connection");

  // The success event went out last, with an empty API key.
  auto journal = world.service().Journal();
  ASSERT_FALSE(journal.empty());
  const auto& event = journal.back();
  EXPECT_EQ(event.route, "events");
  EXPECT_EQ(event.Header("X-Tindrasol-Api-Key"), std::optional<std::string>(""));
  auto body = nlohmann::json::parse(event.body);
  EXPECT_EQ(body["events"][0]["event_type"], "provision_passpoint_success");
  EXPECT_EQ(body["events"][0]["message"], "provisioning successful");
  EXPECT_EQ(body["events"][0]["detail"], "");

  // The working copy of the access token is wiped; the stored one is kept.
  EXPECT_TRUE(Engine().accessToken.MaccessToken.empty());
  EXPECT_EQ(GetProfileByIndex(0).MaccessToken.MaccessToken.text(), "access-token-1");
}

}  // namespace
}  // namespace palvine
