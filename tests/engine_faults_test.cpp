// The add under failing peers: every external dependency refuses, stalls past
// the bounded waits, closes mid-answer or answers garbage. Each case must end
// in its step's failure code with the store untouched and readable.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <random>
#include <thread>

#include "common/data/https_client.h"
#include "common/data/profile_store.h"
#include "common/profile_add.h"
#include "common/utilities/encryption.h"
#include "common/service/rpc_client.h"
#include "lib/palvine.h"
#include "tests/support/memory.h"
#include "tests/support/provisioning_world.h"

namespace palvine {
namespace {

using test::ProvisioningWorld;

int64_t AddAndWait(const std::string& link) {
  Lib_ProfileAddAsync(link.c_str());
  WaitForBackgroundAdd();
  return Lib_ProfileAddStatusPercent();
}

std::vector<PalvineProfile> DecryptStore(const std::string& path) {
  SecureBytes plain;
  std::string error;
  EXPECT_TRUE(encryption::DecryptBytesWithSecureGPG(ToSecureBytes(test::ReadFile(path)), plain, error)) << error;
  std::vector<PalvineProfile> profiles;
  EXPECT_TRUE(FromJsonText(AsText(plain), profiles, error)) << error;
  return profiles;
}

class EngineFaults : public testing::Test {
 protected:
  void SetUp() override { https::SetWaitLimitsForTesting(std::chrono::milliseconds(1500), std::chrono::seconds(1)); }
  void TearDown() override {
    https::ResetWaitLimitsForTesting();
    ResetReplyWaitForTesting();
  }
};

TEST_F(EngineFaults, ProvisioningServiceFaults) {
  struct Case {
    const char* what;
    const char* scenario;
    int64_t code;
  } cases[] = {
      {"endpoint list stalls", R"({"config": {"stall_after": 0, "stall": 30}})", -19},
      {"endpoint list garbage", R"({"config": {"body": "\u0000\u0001garbage"}})", -19},
      {"token closes mid-answer", R"({"token": {"json": {"access_token": "access-token-1"}, "close_after": 5}})", -29},
      {"token stalls after a few bytes", R"({"token": {"json": {"access_token": "x"}, "stall_after": 3, "stall": 30}})",
       -29},
      {"user information garbage", R"({"userinfo": {"body": "[1,2,3]"}})", -39},
      {"configuration refused", R"({"wireless": {"status": 503}})", -49},
      {"configuration garbage", R"({"wireless": {"body": "not json"}})", -49},
      {"ca certificates garbage", R"({"cacerts": {"body": "!!!!"}})", -59},
      {"ca certificates close mid-answer", R"({"cacerts": {"est": {"pkcs7": ["ca"]}, "close_after": 20}})", -59},
      {"enrollment garbage", R"({"simpleenroll": {"body": "AAAA"}})", -69},
      {"enrollment stalls", R"({"simpleenroll": {"stall_after": 0, "stall": 30}})", -69},
      {"token answer of 1 GiB", R"({"token": {"fill": {"size": 1073741824}, "chunked": true}})", -29},
      {"ca certificates of 1 GiB", R"({"cacerts": {"fill": {"size": 1073741824}, "content_length": "none"}})", -59},
      {"enrollment answer of 1 GiB", R"({"simpleenroll": {"fill": {"size": 1073741824}}})", -69},
  };
  ProvisioningWorld world;
  ASSERT_EQ(AddAndWait(world.Link()), 100);  // one stored profile to protect
  std::string store = world.DataFile("profiles.wyqdata");
  std::string before = test::ReadFile(store);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    world.service().SetScenario(c.scenario);
    EXPECT_EQ(AddAndWait(world.Link("token-x")), c.code);
    EXPECT_EQ(test::ReadFile(store), before);
    EXPECT_EQ(DecryptStore(store).size(), 1u);
  }
}

TEST_F(EngineFaults, RefusedServicesAndEstHost) {
  ProvisioningWorld world;
  ASSERT_EQ(AddAndWait(world.Link()), 100);
  std::string store = world.DataFile("profiles.wyqdata");
  std::string before = test::ReadFile(store);
  // Nothing listens on port 1.
  EXPECT_EQ(AddAndWait(world.Link("t", "https://127.0.0.1:1/config")), -19);
  world.service().SetScenario(R"({"wireless": {"json": {"organization_name": "Org", "ssid": "Net",
      "est_endpoint": "https://127.0.0.1:1/est/", "est_token": "e"}}})");
  EXPECT_EQ(AddAndWait(world.Link()), -69);
  EXPECT_EQ(test::ReadFile(store), before);
}

TEST_F(EngineFaults, LocalNetworkServiceFaults) {
  ProvisioningWorld world;
  ASSERT_EQ(AddAndWait(world.Link()), 100);
  std::string store = world.DataFile("profiles.wyqdata");
  std::string before = test::ReadFile(store);
  world.netService().SetScenario(R"({"*": {"reply": "not json at all"}})");
  EXPECT_EQ(AddAndWait(world.Link("t2")), -79);
  world.netService().SetScenario(R"({"*": {"rpc_error": "service exploded"}})");
  EXPECT_EQ(AddAndWait(world.Link("t3")), -79);
  {
    test::RawRpcPeer garbage("garbage");  // points the engine at a peer speaking nonsense
    EXPECT_EQ(AddAndWait(world.Link("t4")), -79);
  }
  {
    test::RawRpcPeer closing("close");
    EXPECT_EQ(AddAndWait(world.Link("t5")), -79);
  }
  world.netService().Stop();  // refused: nobody listens on the port any more
  EXPECT_EQ(AddAndWait(world.Link("t6")), -79);
  EXPECT_EQ(test::ReadFile(store), before);
  EXPECT_EQ(DecryptStore(store).size(), 1u);
}

TEST_F(EngineFaults, HostileLocalServiceFailsTheInstallStep) {
  SetReplyWaitForTesting(std::chrono::seconds(1));
  ProvisioningWorld world;
  ASSERT_EQ(AddAndWait(world.Link()), 100);
  std::string store = world.DataFile("profiles.wyqdata");
  std::string before = test::ReadFile(store);
  test::ResetPeakResident();
  for (const char* mode : {"empty-fields", "flood", "endless", "silent", "mute"}) {
    SCOPED_TRACE(mode);
    test::RawRpcPeer peer(mode);
    EXPECT_EQ(AddAndWait(world.Link("t")), -79);
    EXPECT_EQ(test::ReadFile(store), before);
  }
  if (test::kMemoryIsMeasurable) {
    EXPECT_LT(test::PeakResident(), 64 * test::kMiB);
  }
}

TEST_F(EngineFaults, NoBusMeansNoWiredInterface) {
  const char* wiredOnly = R"({"config": {"json": {
    "config_endpoint": "{base}/config", "est_endpoint": "{base}/est/", "passpoint_endpoint": "",
    "wired_endpoint": "{base}/wired", "reauth_url": "{base}/reauth", "token_endpoint": "{base}/token",
    "userinfo_endpoint": "{base}/userinfo", "events_endpoint": "{base}/events", "wireless_endpoint": "",
    "self_service_endpoint": "{base}/selfservice"}}})";
  ProvisioningWorld world({wiredOnly, true});
  test::ScopedEnv noBus("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=" + world.Home() + "/no-such-socket");
  EXPECT_EQ(AddAndWait(world.Link()), -18);
  world.service().SetScenario("{}");  // a wireless organisation goes on with a warning
  EXPECT_EQ(AddAndWait(world.Link()), 100);
}

TEST_F(EngineFaults, KilledDuringAddsTheStoreAlwaysOpens) {
  ProvisioningWorld world({R"({"token": {"sequence": [)" + [] {
                             std::string answers;
                             for (int i = 0; i < 400; ++i)
                               answers += (i ? "," : "") + std::string(R"({"json": {"access_token": "tok-)") +
                                          std::to_string(i) + "\"}}";
                             return answers;
                           }() + "]}}",
                           true});
  ASSERT_EQ(AddAndWait(world.Link("first")), 100);  // creates the storage key too
  auto started = std::chrono::steady_clock::now();
  ASSERT_EQ(AddAndWait(world.Link("second")), 100);
  // Kill moments spread over about two adds, however fast this build runs.
  int addMs = static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                   std::chrono::steady_clock::now() - started)
                                   .count());
  std::string store = world.DataFile("profiles.wyqdata");
  size_t previous = DecryptStore(store).size();
  std::mt19937 random(7);
  for (int i = 0; i < 60; ++i) {
    pid_t child = fork();
    if (child == 0) {
      for (int n = 0;; ++n) {
        std::string link = world.Link("t", world.service().Url("/config") + "?n=" + std::to_string(i * 100 + n));
        char* text = nullptr;
        Lib_ProfileAdd(link.c_str(), &text);
        std::free(text);
      }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(std::uniform_int_distribution<int>(5, 5 + 3 * addMs)(random)));
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    auto profiles = DecryptStore(store);
    ASSERT_GE(profiles.size(), previous) << "iteration " << i;
    previous = profiles.size();
  }
  EXPECT_GT(previous, 5u);  // the adds did reach their saves between the kills
}

}  // namespace
}  // namespace palvine
