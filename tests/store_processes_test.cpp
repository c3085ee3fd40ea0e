// Two engine processes of one user changing the one profile store at once:
// each change must be made on the store as the other process left it.
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <functional>
#include <memory>
#include <set>
#include <thread>

#include <nlohmann/json.hpp>

#include "common/data/engine_state.h"
#include "common/data/profile_store.h"
#include "common/data/records.h"
#include "common/utilities/data_folder.h"
#include "common/utilities/encryption.h"
#include "lib/palvine.h"
#include "tests/support/engine_calls.h"
#include "tests/support/log_capture.h"
#include "tests/support/organisations.h"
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
  // Ends the process at once, wherever it is.
  void Kill() {
    kill(process_.pid(), SIGKILL);
    process_.Stop();
  }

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

// Three organisations, each on its own test service with its own network and
// its own credential list (one credential of "device-1", serial "serial-<n>").
struct Organisation {
  std::string name, ssid, identity;
};
const Organisation kOrganisations[] = {{"Test Organisation", "TestWireless", "alice@example.test"},
                                       {"Org B", "NetB", "bob@b.test"},
                                       {"Org C", "NetC", "carol@c.test"}};

nlohmann::json CredentialList(const std::string& serial) {
  return {{"certificates",
           {{"json",
             {{"certificates",
               {{{"device_identifier", "device-1"}, {"valid_to", "2030-01-01T00:00:00Z"}, {"serial", serial}}}}}}}}};
}

class ThreeOrganisations {
 public:
  ThreeOrganisations()
      : world_({.scenario = CredentialList("serial-0").dump()}),
        b_(test::OrganisationScenario("Org B", "NetB", "bob@b.test", "access-token-b", CredentialList("serial-1"))
               .dump()),
        c_(test::OrganisationScenario("Org C", "NetC", "carol@c.test", "access-token-c", CredentialList("serial-2"))
               .dump()),
        trust_(world_.Home(), {&world_.service(), &b_, &c_}) {}

  test::ProvisioningWorld& world() { return world_; }
  test::ProvisioningService& service(size_t n) { return n == 0 ? world_.service() : n == 1 ? b_ : c_; }
  std::string Link(size_t n) {
    return world_.Link("one-time-token-" + std::to_string(n), service(n).Url("/config"));
  }
  // This process deletes whatever is stored, then adds the three in order,
  // calling `read` before the add of number `readBefore`.
  void AddAll(size_t readBefore = 3, const std::function<void()>& read = [] {}) {
    for (int64_t left = Lib_ProfileCount(); left > 0; --left) ASSERT_EQ(test::DeleteProfile(0)["result"], true);
    for (size_t n = 0; n < 3; ++n) {
      if (n == readBefore) read();
      ASSERT_EQ(test::AddProfileNow(Link(n)), 100) << kOrganisations[n].name;
    }
    if (readBefore == 3) read();
  }
  std::vector<std::string> StoredOrganisations() {
    std::vector<std::string> names;
    for (const auto& p : StoredProfiles(world_.DataFile(kStoreFileName))) {
      names.push_back(p.MuserInfo.MorganizationName);
    }
    return names;
  }

 private:
  test::ProvisioningWorld world_;
  test::ProvisioningService b_;
  test::ProvisioningService c_;
  test::TrustEvery trust_;
};

// The routes of requests to `service` from `from` on, provisioning events left out.
std::vector<std::string> RoutesSince(const test::ProvisioningService& service, size_t from) {
  std::vector<std::string> routes;
  auto journal = service.Journal();
  for (size_t i = from; i < journal.size(); ++i) {
    if (journal[i].route != "events") routes.push_back(journal[i].route);
  }
  return routes;
}

// What the checks compare of stored profiles, readable in a failure.
std::vector<std::string> Summary(const std::vector<PalvineProfile>& profiles) {
  std::vector<std::string> lines;
  for (const auto& p : profiles) {
    lines.push_back(p.MuserInfo.MorganizationName + (p.MIsRevoked ? " revoked" : "") + " " + p.McertThumbprint);
  }
  return lines;
}

bool Contains(const std::vector<std::string>& list, const std::string& item) {
  return std::find(list.begin(), list.end(), item) != list.end();
}

// This process reads the list (A, B, C); another engine process then deletes
// one of them; this process then acts at position 1. It acts on B wherever B
// now stands, and fails as for a bad index when B is the one gone: never on
// C, which stands at 1 by then.
TEST(StoreProcesses, ACallByPositionActsOnTheProfileThisProcessListedThere) {
  enum class Call { Delete, Refresh, CredentialList, Revocation, RevokedMark };
  struct Row {
    const char* what;
    Call call;
    int64_t deletedElsewhere;  // 0: A goes, B is acted on; 1: B goes, the call fails
    bool readByCount = false;  // Lib_ProfileCount instead of Lib_ProfileList
    bool readBeforeC = false;  // read before this process added C: its own add counts too
  } rows[] = {
      {"delete", Call::Delete, 0},
      {"delete after a count", Call::Delete, 0, true},
      {"delete after a list and an add", Call::Delete, 0, false, true},
      {"refresh", Call::Refresh, 0},
      {"credential list", Call::CredentialList, 0},
      {"revocation", Call::Revocation, 0},
      {"revoked mark", Call::RevokedMark, 0},
      {"delete of a profile gone", Call::Delete, 1},
      {"refresh of a profile gone", Call::Refresh, 1},
      {"credential list of a profile gone", Call::CredentialList, 1},
      {"revocation of a profile gone", Call::Revocation, 1},
      {"revoked mark of a profile gone", Call::RevokedMark, 1},
  };
  ThreeOrganisations organisations;
  test::ProvisioningWorld& world = organisations.world();
  TempDir dir;
  StorePeer other(dir, "other");
  const std::string listChanged = "Profile list changed since it was read, no profile at index : ";
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    int64_t count = row.readBeforeC ? 2 : 3;
    organisations.AddAll(row.readBeforeC ? 2 : 3, [&] {
      if (row.readByCount) {
        EXPECT_EQ(Lib_ProfileCount(), count);
      } else {
        EXPECT_EQ(test::ProfileListDocument()["count"], count);
      }
    });
    if (HasFatalFailure()) return;
    ASSERT_EQ(organisations.StoredOrganisations(), (std::vector<std::string>{"Test Organisation", "Org B", "Org C"}));
    other.Send("delete " + std::to_string(row.deletedElsewhere));
    ASSERT_EQ(other.Answer(), "deleted 1") << other.Errors();
    const bool acts = row.deletedElsewhere == 0;
    const auto storedBefore = StoredProfiles(world.DataFile(kStoreFileName));
    ASSERT_EQ(storedBefore.size(), 2u);
    size_t requestsBefore[3];
    for (size_t n = 0; n < 3; ++n) requestsBefore[n] = organisations.service(n).Journal().size();
    size_t callsBefore = world.netService().Journal().size();
    const nlohmann::json statusBefore = test::StatusRecord();
    world.TakeLog();

    switch (row.call) {
      case Call::Delete: {
        nlohmann::json document = test::DeleteProfile(1);
        if (acts) {
          EXPECT_EQ(document["result"], true) << document;
        } else {
          EXPECT_EQ(document, (nlohmann::json{{"result", false},
                                              {"detail", "0. Finding given profile data..Invalid index\n"},
                                              {"error", nlohmann::json::object()}}));
        }
        break;
      }
      case Call::Refresh:
        Lib_ProfileRefresh(1);
        if (acts) {
          EXPECT_EQ(Lib_ProfileAddStatusPercent(), 100);
        } else {
          EXPECT_EQ(Lib_ProfileAddStatusPercent(), 100);  // the last add's, untouched
          EXPECT_EQ(test::StatusRecord(), statusBefore);
        }
        break;
      case Call::CredentialList: {
        char* text = nullptr;
        int64_t length = Lib_SSCertificateList(1, &text);
        ASSERT_NE(text, nullptr);
        std::string list(text, static_cast<size_t>(length));
        std::free(text);
        if (acts) {
          EXPECT_NE(list.find("\"serial-1\""), std::string::npos) << list;
        } else {
          EXPECT_EQ(list, "");
        }
        break;
      }
      case Call::Revocation: {
        char* text = nullptr;
        int64_t length = Lib_RevokeCertificate(1, "device-1", &text);
        ASSERT_NE(text, nullptr);
        nlohmann::json document = nlohmann::json::parse(std::string(text, static_cast<size_t>(length)));
        std::free(text);
        EXPECT_EQ(document["result"], acts) << document;
        break;
      }
      case Call::RevokedMark:
        EXPECT_EQ(Lib_RevokeCurrentProfile(1, true), acts);
        break;
    }

    // Only B's service heard of the call, and only when B was still stored.
    const char* route = row.call == Call::Refresh          ? "simpleenroll"
                        : row.call == Call::CredentialList ? "certificates"
                        : row.call == Call::Revocation     ? "revoke_certificate"
                                                           : nullptr;
    for (size_t n = 0; n < 3; ++n) {
      auto routes = RoutesSince(organisations.service(n), requestsBefore[n]);
      if (n == 1 && acts && route != nullptr) {
        EXPECT_TRUE(Contains(routes, route)) << kOrganisations[n].name;
      } else {
        EXPECT_EQ(routes, std::vector<std::string>{}) << kOrganisations[n].name;
      }
    }
    auto calls = world.netService().Journal();
    calls.erase(calls.begin(), calls.begin() + static_cast<std::ptrdiff_t>(callsBefore));
    for (const auto& call : calls) EXPECT_EQ(call.params.at(0), "NetB") << call.raw;
    if (acts && row.call == Call::Delete) {
      ASSERT_EQ(calls.size(), 1u);
      EXPECT_EQ(calls[0].method, "delete_network");
      EXPECT_EQ(calls[0].params, (std::vector<std::string>{"NetB", "bob@b.test"}));
    } else if (!acts || row.call != Call::Refresh) {
      EXPECT_TRUE(calls.empty());
    }

    auto stored = StoredProfiles(world.DataFile(kStoreFileName));
    if (acts && row.call == Call::Delete) {
      EXPECT_EQ(organisations.StoredOrganisations(), (std::vector<std::string>{"Org C"}));
    } else if (acts && row.call == Call::RevokedMark) {
      ASSERT_EQ(stored.size(), 2u);
      EXPECT_TRUE(stored[0].MIsRevoked);
      EXPECT_EQ(stored[0].MuserInfo.MorganizationName, "Org B");
      EXPECT_EQ(Summary({stored[1]}), Summary({storedBefore[1]}));
    } else if (acts && row.call == Call::Refresh) {
      ASSERT_EQ(stored.size(), 2u);
      EXPECT_EQ(stored[0].MuserInfo.MorganizationName, "Org B");
      EXPECT_NE(stored[0].McertThumbprint, storedBefore[0].McertThumbprint);
      EXPECT_EQ(Summary({stored[1]}), Summary({storedBefore[1]}));
    } else {
      EXPECT_EQ(Summary(stored), Summary(storedBefore));
    }

    auto log = world.TakeLog();
    EXPECT_EQ(std::count(log.begin(), log.end(), test::Warn(listChanged, "1")), acts ? 0 : 1);
  }
}

// The other process's list is its own: what it read stays what its positions
// name, while this process deletes in front of it.
TEST(StoreProcesses, AnotherProcessActsOnTheListItRead) {
  ThreeOrganisations organisations;
  TempDir dir;
  StorePeer other(dir, "other");
  organisations.AddAll();
  other.Send("list");
  ASSERT_EQ(other.Answer(), "listed 3") << other.Errors();
  ASSERT_EQ(test::DeleteProfile(0)["result"], true);  // A

  // Its position 1 is B, no longer C.
  other.Send("delete 1");
  ASSERT_EQ(other.Answer(), "deleted 1") << other.Errors();
  EXPECT_EQ(organisations.StoredOrganisations(), (std::vector<std::string>{"Org C"}));
  // Its position 0 is A, gone: nothing reaches C's service.
  size_t requestsBefore = organisations.service(2).Journal().size();
  other.Send("certs 0");
  EXPECT_EQ(other.Answer(), "certs 0");
  other.Send("revokecert 0 device-1");
  EXPECT_EQ(other.Answer(), "revokedcert 0");
  EXPECT_EQ(RoutesSince(organisations.service(2), requestsBefore), std::vector<std::string>{});
  // Its own delete kept its list current: position 1 is now C.
  other.Send("certs 1");
  std::string answer = other.Answer();
  EXPECT_TRUE(answer.starts_with("certs ") && answer != "certs 0") << answer;
  other.Send("refresh 1");
  EXPECT_EQ(other.Answer(), "refreshed 100") << other.Errors();
  auto routes = RoutesSince(organisations.service(2), requestsBefore);
  EXPECT_TRUE(Contains(routes, "certificates"));
  EXPECT_TRUE(Contains(routes, "simpleenroll"));
  EXPECT_NE(other.Errors().find("Profile list changed since it was read, no profile at index : 0"), std::string::npos);
}

// The stand-in holds the first "add_network_connection" until `release`
// exists and then refuses it; every later one succeeds.
std::string HeldThenRefused(const std::string& release) {
  nlohmann::json held = {{"hold_until", release}, {"error", "refused"}};
  return nlohmann::json{{"add_network_connection", {held, nlohmann::json::object()}}}.dump();
}

// Another engine process is inside its local-service call for the network
// this process adds as well; that call then fails. This process's add waits
// for the other's operation to end, so the other's put-back and clean-up
// never touch what this process installs: both end agreeing with the store.
TEST(StoreProcesses, AnAddWaitsForAnotherProcesssOperationOnTheSameNetwork) {
  struct Case {
    const char* what;
    size_t storedFirst;     // the organisation this process adds before
    std::string command;    // the other process's operation: "add <n>" or "refresh 0"
    const char* answer;     // its answer
    size_t ours;            // the organisation this process adds meanwhile
    std::vector<std::string> stored;
  } cases[] = {
      {"the other re-adds A while this one adds B", 0, "add 0", "added 0", 1, {"Test Organisation", "Second Org"}},
      {"the other adds B while this one re-adds A", 0, "add 1", "added 0", 0, {"Test Organisation"}},
      {"the other refreshes A while this one adds B", 0, "refresh 0", "refreshed -79", 1,
       {"Test Organisation", "Second Org"}},
  };
  const Organisation organisations[] = {{"Test Organisation", "TestWireless", "alice@example.test"},
                                        {"Second Org", "TestWireless", "bob@second.test"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::ProvisioningWorld world;
    test::ProvisioningService second(
        test::OrganisationScenario("Second Org", "TestWireless", "bob@second.test", "access-token-2").dump());
    ASSERT_TRUE(second.Running()) << second.StartError();
    test::TrustEvery trust(world.Home(), {&world.service(), &second});
    auto link = [&](size_t n, const std::string& token) {
      return world.Link(token, n == 0 ? world.service().Url("/config") : second.Url("/config"));
    };
    ASSERT_EQ(test::AddProfileNow(link(c.storedFirst, "one-time-token-1")), 100);
    TempDir dir;
    StorePeer other(dir, "other");
    const std::string release = dir / "release";
    world.netService().SetScenario(HeldThenRefused(release));
    size_t callsBefore = world.netService().Journal().size();

    std::string command = c.command.starts_with("add ")
                              ? "add " + link(c.command.back() - '0', "one-time-token-2")
                              : c.command;
    other.Send(command);
    ASSERT_TRUE(test::WaitFor(
        [&] {
          auto calls = world.netService().Journal();
          return std::any_of(calls.begin() + static_cast<std::ptrdiff_t>(callsBefore), calls.end(),
                             [](const test::ServiceRequest& call) { return call.method == "add_network_connection"; });
        },
        std::chrono::seconds(120)))
        << other.Errors();

    test::ProvisioningService& ourService = c.ours == 0 ? world.service() : second;
    size_t ourRequestsBefore = ourService.Journal().size();
    std::atomic<bool> done{false};
    int64_t code = 0;
    std::thread ours([&] {
      code = test::AddProfileNow(link(c.ours, "one-time-token-3"));
      done = true;
    });
    test::WaitFor([&] { return done.load(); }, std::chrono::seconds(2));  // a wait, never a measure
    // While the other's operation runs, this one has not even started.
    EXPECT_FALSE(done.load());
    EXPECT_EQ(ourService.Journal().size(), ourRequestsBefore);
    test::WriteFile(release, "");
    ours.join();
    EXPECT_EQ(other.Answer(), c.answer) << other.Errors();
    EXPECT_EQ(code, 100);

    // Every call of this process's add came after the other's last one.
    auto calls = world.netService().Journal();
    calls.erase(calls.begin(), calls.begin() + static_cast<std::ptrdiff_t>(callsBefore));
    const std::string& ourIdentity = organisations[c.ours].identity;
    ptrdiff_t theirLast = -1;
    ptrdiff_t ourFirst = static_cast<ptrdiff_t>(calls.size());
    for (size_t i = 0; i < calls.size(); ++i) {
      bool mine = calls[i].params.size() > 1 && calls[i].params[1] == ourIdentity;
      if (mine) {
        ourFirst = std::min(ourFirst, static_cast<ptrdiff_t>(i));
      } else {
        theirLast = static_cast<ptrdiff_t>(i);
      }
    }
    ASSERT_LT(ourFirst, static_cast<ptrdiff_t>(calls.size()));
    EXPECT_GT(ourFirst, theirLast);

    // The connection carries the stored profile updated last.
    auto stored = StoredProfiles(world.DataFile(kStoreFileName));
    std::vector<std::string> names;
    for (const auto& p : stored) names.push_back(p.MuserInfo.MorganizationName);
    EXPECT_EQ(names, c.stored);
    auto last = std::max_element(stored.begin(), stored.end(), [](const PalvineProfile& a, const PalvineProfile& b) {
      return a.MupdatedOn.Before(b.MupdatedOn);
    });
    ASSERT_NE(last, stored.end());
    EXPECT_EQ(last->MuserInfo.MorganizationName, organisations[c.ours].name);
    std::string why;
    EXPECT_TRUE(test::ConnectionFilesCarry(world.DataFile(""), "TestWireless", *last, why)) << why;
    auto installs = test::CallsNaming(calls, "TestWireless");
    ASSERT_FALSE(installs.empty());
    EXPECT_EQ(installs.back().method, "add_network_connection");
    ASSERT_EQ(installs.back().params.size(), 7u);
    EXPECT_EQ(installs.back().params[1], ourIdentity);
    EXPECT_EQ(installs.back().params[5], std::string(last->McertPassword.data(), last->McertPassword.size()));
  }
}

// Whether another open file description holds the lock of `path`.
bool LockHeldElsewhere(const std::string& path) {
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  bool held = flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
  close(fd);
  return held;
}

// An engine process killed inside an operation leaves the lock file behind,
// never the lock: the next operation of another process goes ahead.
TEST(StoreProcesses, AProcessKilledInsideAnOperationDoesNotHoldUpTheNext) {
  test::ProvisioningWorld world;
  TempDir dir;
  const std::string lockFile = world.DataFile("operations.lock");
  world.netService().SetScenario(HeldThenRefused(dir / "never"));
  StorePeer killed(dir, "killed");
  killed.Send("add " + world.Link());
  ASSERT_TRUE(test::WaitFor([&] { return !world.netService().Journal().empty(); }, std::chrono::seconds(120)))
      << killed.Errors();
  // Inside its call it holds the lock, on an owner-only file.
  EXPECT_TRUE(LockHeldElsewhere(lockFile));
  struct stat info {};
  ASSERT_EQ(stat(lockFile.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);

  killed.Kill();
  EXPECT_TRUE(test::FileExists(lockFile));
  EXPECT_FALSE(LockHeldElsewhere(lockFile));
  StorePeer next(dir, "next");
  next.Send("add " + world.Link("one-time-token-2"));
  ASSERT_EQ(next.Answer(), "added 1") << next.Errors();

  auto stored = StoredProfiles(world.DataFile(kStoreFileName));
  ASSERT_EQ(stored.size(), 1u);
  std::string why;
  EXPECT_TRUE(test::ConnectionFilesCarry(world.DataFile(""), "TestWireless", stored[0], why)) << why;
  auto calls = world.netService().Journal();
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls.back().method, "add_network_connection");
  EXPECT_EQ(calls.back().params.at(5), std::string(stored[0].McertPassword.data(), stored[0].McertPassword.size()));
}

// Every profile operation holds the operation lock for its whole run, across
// processes: while another engine process waits inside one (on the test
// service or the local service), the lock is taken.
TEST(StoreProcesses, EveryProfileOperationHoldsTheOperationLockForItsWholeRun) {
  const nlohmann::json listed = {{"certificates",
                                  {{{"device_identifier", "device-1"}, {"valid_to", "2030-01-01T00:00:00Z"},
                                    {"serial", "serial-1"}}}}};
  struct Row {
    const char* what;
    nlohmann::json scenario;   // the test service's, holding one request at the gate "held"
    const char* route;         // that request's route; empty: the local service holds
    std::string command;
    const char* answer;        // the answer's start
  } rows[] = {
      {"add", {{"token", {{"gate", "held"}, {"json", {{"access_token", "access-token-1"}}}}}}, "token", "add",
       "added 1"},
      {"refresh", {{"simpleenroll", {{"gate", "held"}, {"est", {{"enroll", {{"chain", {"leaf"}}}}}}}}}, "simpleenroll",
       "refresh 0", "refreshed 100"},
      {"credential list", {{"certificates", {{"gate", "held"}, {"json", listed}}}}, "certificates", "certs 0",
       "certs "},
      {"revocation",
       {{"certificates", {{"json", listed}}},
        {"revoke_certificate",
         {{"gate", "held"}, {"json", {{"revoked", true}, {"disconnections", nlohmann::json::array()}}}}}},
       "revoke_certificate", "revokecert 0 device-1", "revokedcert 1"},
      {"delete", nlohmann::json::object(), "", "delete 0", "deleted 1"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    test::ProvisioningWorld world;
    ASSERT_EQ(test::AddProfileNow(world.Link()), 100);
    const std::string lockFile = world.DataFile("operations.lock");
    TempDir dir;
    StorePeer other(dir, "other");
    world.service().SetScenario(row.scenario.dump());
    const std::string release = dir / "release";
    world.netService().SetScenario(nlohmann::json{{"delete_network", {{"hold_until", release}}}}.dump());
    size_t requestsBefore = world.service().Journal().size();

    other.Send(row.command == "add" ? "add " + world.Link("one-time-token-2") : row.command);
    bool held = test::WaitFor(
        [&] {
          if (!*row.route) return !world.netService().Journal().empty() &&
                                  world.netService().Journal().back().method == "delete_network";
          auto journal = world.service().Journal();
          return std::any_of(journal.begin() + static_cast<std::ptrdiff_t>(requestsBefore), journal.end(),
                             [&](const test::JournalEntry& entry) { return entry.route == row.route; });
        },
        std::chrono::seconds(120));
    EXPECT_TRUE(held) << other.Errors();
    EXPECT_TRUE(LockHeldElsewhere(lockFile));

    world.service().OpenGate("held");
    test::WriteFile(release, "");
    std::string answer = other.Answer();
    EXPECT_TRUE(answer.starts_with(row.answer) && answer != "certs 0") << answer << "\n" << other.Errors();
    EXPECT_FALSE(LockHeldElsewhere(lockFile));
  }
}

}  // namespace
}  // namespace palvine
