// Two engine processes of one user changing the one profile store at once:
// each change must be made on the store as the other process left it.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <set>

#include "common/data/engine_state.h"
#include "common/data/profile_store.h"
#include "common/data/records.h"
#include "common/utilities/data_folder.h"
#include "common/utilities/encryption.h"
#include "tests/support/peer_process.h"
#include "tests/support/provisioning_world.h"
#include "tests/support/test_support.h"

namespace palvine {
namespace {

using test::ReadFile;
using test::TempDir;

// One engine process (tests/peers/store_peer) taking commands through a FIFO
// and answering a line each; it inherits this process's environment.
class StorePeer {
 public:
  StorePeer(const TempDir& dir, const std::string& name) : log_(dir / (name + ".stderr")) {
    std::string fifo = dir / (name + ".commands");
    if (mkfifo(fifo.c_str(), 0600) != 0) throw std::runtime_error("mkfifo " + fifo);
    process_.Start({test::BinaryDir() + "/tests/peers/store_peer", fifo}, log_, true);
    if (process_.ReadLine() != "ready") throw std::runtime_error(name + " did not start");
    commands_ = open(fifo.c_str(), O_WRONLY | O_CLOEXEC);
    if (commands_ < 0) throw std::runtime_error("open " + fifo);
  }
  ~StorePeer() {
    if (commands_ >= 0) close(commands_);  // the peer ends at the end of its commands
  }
  StorePeer(const StorePeer&) = delete;
  StorePeer& operator=(const StorePeer&) = delete;

  void Send(const std::string& command) {
    std::string line = command + "\n";
    ASSERT_EQ(write(commands_, line.data(), line.size()), static_cast<ssize_t>(line.size()));
  }
  // An add runs the whole provisioning: a generous bound, never a measure.
  std::string Answer() { return process_.ReadLine(std::chrono::seconds(120)).value_or("<no answer>"); }
  std::string Errors() const { return ReadFile(log_); }

 private:
  std::string log_;
  test::PeerProcess process_;
  int commands_ = -1;
};

std::vector<PalvineProfile> StoredProfiles(const std::string& storePath) {
  SecureBytes plain;
  std::string error;
  std::vector<PalvineProfile> profiles;
  EXPECT_TRUE(encryption::DecryptBytesWithSecureGPG(ToSecureBytes(ReadFile(storePath)), plain, error)) << error;
  EXPECT_TRUE(FromJsonText(AsText(plain), profiles, error)) << error;
  return profiles;
}

TEST(StoreProcesses, TwoAddsAtOnceOfTwoOrganisationsBothStay) {
  test::ProvisioningWorld world;
  test::ProvisioningService second(R"({"token": {"json": {"access_token": "access-token-2"}},
      "userinfo": {"json": {"organization_name": "Second Org"}},
      "wireless": {"json": {"organization_name": "Second Org", "ssid": "SecondWireless", "auth_method": "EAP-TLS",
        "server_trust_ca": "{ca_pem}", "est_endpoint": "{base}/est/", "est_token": "est-token-2"}}})");
  std::string bundle = world.Home() + "/cas.pem";
  test::WriteFile(bundle, ReadFile(world.service().CaFile()) + ReadFile(second.CaFile()));
  test::ScopedEnv trust("SSL_CERT_FILE", bundle);
  TempDir dir;
  StorePeer a(dir, "a");
  StorePeer b(dir, "b");
  const std::string store = world.DataFile(kStoreFileName);
  const std::string linkA = world.Link("one-time-token-1");
  const std::string linkB = world.Link("one-time-token-2", second.Url("/config"));

  for (int round = 0; round < 20; ++round) {
    unlink(store.c_str());
    a.Send("add " + linkA);
    b.Send("add " + linkB);
    ASSERT_EQ(a.Answer(), "added 1") << "round " << round << "\n" << a.Errors();
    ASSERT_EQ(b.Answer(), "added 1") << "round " << round << "\n" << b.Errors();
    auto profiles = StoredProfiles(store);
    EXPECT_EQ(profiles.size(), 2u) << "round " << round;
    std::set<std::string> organisations;
    for (const auto& profile : profiles) organisations.insert(profile.MuserInfo.MorganizationName);
    EXPECT_EQ(organisations, (std::set<std::string>{"Test Organisation", "Second Org"})) << "round " << round;
  }
}

class StoreProcessesMarks : public testing::Test {
 protected:
  void SetUp() override {
    setenv("HOME", home_.path().c_str(), 1);
    ResetProfileStoreForTesting();
    for (const char* organisation : {"Org A", "Org B"}) {
      PalvineProfile& p = Engine().CurrentProfile;
      p = PalvineProfile();
      p.MconfigEndPointUrl = std::string("https://") + organisation[4] + "/config";
      p.Mendpoints.Mconfig = p.MconfigEndPointUrl;
      p.MaccessToken.MaccessToken = json::ByteString::FromText(std::string("token ") + organisation);
      p.MuserInfo.MorganizationName = organisation;
      ASSERT_TRUE(SaveCurrentProfile());
    }
    Engine().CurrentProfile = PalvineProfile();
  }
  TempDir home_;
  TempDir dir_;
};

TEST_F(StoreProcessesMarks, TwoRevokedMarksAtOnceAreBothKept) {
  StorePeer a(dir_, "a");
  StorePeer b(dir_, "b");
  const std::string store = GetUserDataFolder(kStoreFileName);
  for (int round = 0; round < 30; ++round) {
    // Marked, then cleared again: both directions race the same way.
    for (int revoked : {1, 0}) {
      a.Send("revoke 0 " + std::to_string(revoked));
      b.Send("revoke 1 " + std::to_string(revoked));
      ASSERT_EQ(a.Answer(), "revoked 1") << "round " << round << "\n" << a.Errors();
      ASSERT_EQ(b.Answer(), "revoked 1") << "round " << round << "\n" << b.Errors();
      auto profiles = StoredProfiles(store);
      ASSERT_EQ(profiles.size(), 2u) << "round " << round;
      EXPECT_EQ(profiles[0].MIsRevoked, revoked == 1) << "round " << round;
      EXPECT_EQ(profiles[1].MIsRevoked, revoked == 1) << "round " << round;
      EXPECT_EQ(profiles[0].MuserInfo.MorganizationName, "Org A");
    }
  }
  // The lock file is the store's alone: owner-only, beside it.
  struct stat info {};
  ASSERT_EQ(stat((store + std::string(kStoreLockSuffix)).c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
}

}  // namespace
}  // namespace palvine
