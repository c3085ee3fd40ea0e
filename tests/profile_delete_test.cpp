#include "common/profile_delete.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "common/data/operation_status.h"
#include "common/data/profile_store.h"
#include "common/network_connections.h"
#include "common/profile_add.h"
#include "common/profile_list.h"
#include "lib/palvine.h"
#include "tests/support/engine_calls.h"
#include "tests/support/log_capture.h"
#include "tests/support/organisations.h"
#include "tests/support/provisioning_world.h"

namespace palvine {
namespace {

using test::Info;
using test::ProvisioningWorld;
using nlohmann::json;
using Strings = std::vector<std::string>;

const std::string kIdentity = "alice@example.test";

std::string SuccessLog() {
  std::string log;
  for (auto text : {kDeleteStep0, kDeleteStep2, kDeleteStep3, kDeleteStep4}) log.append(text).append(kStepDone);
  return log;
}

json Passpoint(bool dualWired, std::string organization) {
  return {{"json",
           {{"organization_name", organization}, {"ssid", "TestPasspoint"}, {"friendly_name", "Test Passpoint"},
            {"domain_name", "example.test"}, {"realm", "example.test"}, {"auth_method", "EAP-TLS"},
            {"recommended_identity", kIdentity}, {"username", "alice"}, {"server_trust_ca", "{ca_pem}"},
            {"est_endpoint", "{base}/est/"}, {"est_token", "est-token-1"}, {"dual_wired_network", dualWired}}}};
}

json Wireless(std::string ssid, bool dualWired) {
  return {{"json",
           {{"organization_name", "Test Organisation"}, {"ssid", ssid}, {"auth_method", "EAP-TLS"},
            {"recommended_identity", kIdentity}, {"username", "alice"}, {"server_trust_ca", "{ca_pem}"},
            {"est_endpoint", "{base}/est/"}, {"est_token", "est-token-1"}, {"dual_wired_network", dualWired}}}};
}

// An organisation that enrolls an RSA key: its key file holds the profile's
// key text as stored, so a copy left anywhere shows.
const json kRsaKeys = {{"csrattrs",
                        {{"est",
                          {{"asn1",
                            {"seq", {"seq", {"oid", "1.2.840.113549.1.1.1"}, {"set", {"int", 2048}}},
                             {"oid", "1.2.840.113549.1.1.11"}}}}}}}};

// The certificate and key files in the data folder, sorted.
Strings FilesOf(std::initializer_list<std::string> connections) {
  Strings names;
  for (const auto& name : connections) {
    for (auto ending : {kCaFileEnding, kKeyP12FileEnding, kUserFileEnding}) names.push_back(name + std::string(ending));
  }
  std::sort(names.begin(), names.end());
  return names;
}

// The delete's own lines about connections and their files.
Strings ConnectionLogLines(const Strings& log) {
  Strings lines;
  for (const auto& line : log) {
    if (line.find(" config ") != std::string::npos && line.find("removed") != std::string::npos) lines.push_back(line);
  }
  return lines;
}

std::vector<Strings> DeleteCalls(ProvisioningWorld& world, size_t from) {
  std::vector<Strings> params;
  auto calls = world.netService().Journal();
  for (size_t i = from; i < calls.size(); ++i) {
    EXPECT_EQ(calls[i].method, kDeleteNetwork);
    params.push_back(calls[i].params);
  }
  return params;
}

struct Shape {
  const char* name;
  json scenario;
  std::vector<Strings> deleteParams;  // delete_network calls in order
  Strings files;                      // what the add left in the data folder
  Strings logLines;
};

void PrintTo(const Shape& shape, std::ostream* out) { *out << shape.name; }

class ProfileDeleteShapes : public testing::TestWithParam<Shape> {};

TEST_P(ProfileDeleteShapes, RemovesConnectionsFilesAndStoreEntry) {
  const Shape& shape = GetParam();
  ProvisioningWorld world({.scenario = shape.scenario.dump()});
  ASSERT_EQ(test::AddProfileNow(world.Link()), 100);
  std::string statusBefore = test::TakeText(Lib_ProfileAddStatusDetail);
  ASSERT_EQ(world.ConnectionFiles(), shape.files);
  world.TakeLog();
  size_t callsBefore = world.netService().Journal().size();
  size_t requestsBefore = world.service().Journal().size();

  json document = test::DeleteProfile(0);

  EXPECT_EQ(document, (json{{"result", true}, {"detail", SuccessLog()}, {"error", nullptr}}));
  EXPECT_EQ(DeleteCalls(world, callsBefore), shape.deleteParams);
  EXPECT_EQ(world.ConnectionFiles(), Strings{});
  EXPECT_EQ(Lib_ProfileCount(), 0);
  EXPECT_EQ(ConnectionLogLines(world.TakeLog()), shape.logLines);

  // Reported with the profile's own token to its events endpoint.
  auto events = test::PostedEvents(world.service().Journal(), requestsBefore);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].path, "/events");
  EXPECT_EQ(events[0].apiKey, std::optional<std::string>("access-token-1"));
  EXPECT_EQ(events[0].event["event_type"], kEventSuccess);
  EXPECT_EQ(events[0].event["message"], kEventDeleteSucceeded);
  EXPECT_EQ(events[0].event["detail"], "");

  // The delete publishes nothing.
  EXPECT_EQ(Lib_ProfileAddStatusPercent(), 100);
  EXPECT_EQ(test::TakeText(Lib_ProfileAddStatusDetail), statusBefore);
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, ProfileDeleteShapes,
    testing::Values(
        // Both connections go; only the wireless name has files.
        Shape{"PasspointDualWired",
              {{"config", test::ConfigAnswer({{"passpoint_endpoint", "{base}/passpoint"}, {"wireless_endpoint", ""}})},
               {"passpoint", Passpoint(true, "")}},
              {{"", kIdentity}, {"TestPasspoint", kIdentity}},
              FilesOf({"TestPasspoint"}),
              {Info(kWiredConfigRemoved, ""), Info(kWirelessConfigRemoved, "TestPasspoint"),
               Info(kWirelessFilesRemoved, "TestPasspoint")}},
        Shape{"WiredOnly",
              {{"config", test::ConfigAnswer({{"wireless_endpoint", ""}, {"wired_endpoint", "{base}/wired"}})}},
              {{"Test Organisation", kIdentity}},
              FilesOf({"Test Organisation"}),
              {Info(kWiredConfigRemoved, "Test Organisation"), Info(kWiredFilesRemoved, "Test Organisation")}},
        Shape{"WirelessWithDerivedWired",
              {{"wireless", Wireless("TestWireless", true)}},
              {{"Test Organisation", kIdentity}, {"TestWireless", kIdentity}},
              FilesOf({"Test Organisation", "TestWireless"}),
              {Info(kWiredConfigRemoved, "Test Organisation"), Info(kWirelessConfigRemoved, "TestWireless"),
               Info(kWiredFilesRemoved, "Test Organisation"), Info(kWirelessFilesRemoved, "TestWireless")}},
        // No connection: the local service is not asked, only the store changes.
        Shape{"Neither", {{"wireless", Wireless("", false)}}, {}, {}, {}}),
    [](const testing::TestParamInfo<Shape>& info) { return std::string(info.param.name); });

TEST(ProfileDelete, RefusedWirelessRemovalKeepsEverything) {
  ProvisioningWorld world({.scenario = json{{"wireless", Wireless("TestWireless", true)}}.dump()});
  ASSERT_EQ(test::AddProfileNow(world.Link()), 100);
  Strings files = world.ConnectionFiles();
  ASSERT_EQ(files.size(), 6u);
  world.netService().SetScenario(R"({"delete_network": [{}, {"error": "failed"}]})");
  world.TakeLog();
  size_t callsBefore = world.netService().Journal().size();
  size_t requestsBefore = world.service().Journal().size();

  json document = test::DeleteProfile(0);

  std::string expected = std::string(kDeleteStep0) + std::string(kStepDone) + std::string(kDeleteStep2) +
                         std::string(kDeleteErrorOccured) + std::string(kStepFailed);
  EXPECT_EQ(expected, "0. Finding given profile data..Done\n2.. Deleting network entry..Error occured  \nFailed\n");
  EXPECT_EQ(document, (json{{"result", false}, {"detail", expected}, {"error", nullptr}}));
  // The wired connection went before the wireless removal was refused; the
  // profile stays stored, so its wired connection is installed again.
  auto calls = world.netService().Journal();
  calls.erase(calls.begin(), calls.begin() + static_cast<std::ptrdiff_t>(callsBefore));
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_EQ(calls[0].method, kDeleteNetwork);
  EXPECT_EQ(calls[0].params, (Strings{"Test Organisation", kIdentity}));
  EXPECT_EQ(calls[1].method, kDeleteNetwork);
  EXPECT_EQ(calls[1].params, (Strings{"TestWireless", kIdentity}));
  EXPECT_EQ(calls[2].method, kAddWiredNetworkConnection);
  ASSERT_EQ(calls[2].params.size(), 7u);
  EXPECT_EQ(Strings(calls[2].params.begin(), calls[2].params.begin() + 2), (Strings{"Test Organisation", kIdentity}));
  EXPECT_EQ(world.ConnectionFiles(), files);
  ASSERT_EQ(Lib_ProfileCount(), 1);
  std::string why;
  EXPECT_TRUE(test::ConnectionFilesCarry(world.DataFile(""), "Test Organisation", GetProfileByIndex(0), why)) << why;
  EXPECT_TRUE(test::PostedEvents(world.service().Journal(), requestsBefore).empty());
  auto log = world.TakeLog();
  EXPECT_EQ(ConnectionLogLines(log), (Strings{Info(kWiredConfigRemoved, "Test Organisation"),
                                              "[ERRO]:" + std::string(kWirelessConfigNotRemoved) + "TestWireless"}));
  EXPECT_NE(std::find(log.begin(), log.end(),
                      Info("Connection installed again from the stored profile : ", "Test Organisation")),
            log.end());

  // Nothing was lost: the delete can simply run again.
  world.netService().SetScenario("{}");
  EXPECT_EQ(test::DeleteProfile(0)["result"], true);
  EXPECT_EQ(Lib_ProfileCount(), 0);
  EXPECT_EQ(world.ConnectionFiles(), Strings{});
}

// Two organisations serving one SSID share its connection and its files. The
// delete of either leaves the connection to the other, carrying the other's
// own credential and identity: nothing of the deleted one's key stays. The
// first organisation enrolls an RSA key (a "-key.pem" file), the second an EC
// key (a "-key.p12" file), so a key file of the deleted one left beside the
// other's shows too.
TEST(ProfileDelete, ASharedConnectionCarriesTheRemainingProfilesCredential) {
  struct Case {
    const char* what;
    bool firstAddedFirst;
    bool deleteFirst;  // the first organisation's card is deleted
  } cases[] = {
      {"added first, first deleted", true, true},
      {"added first, second deleted", true, false},
      {"added last, first deleted", false, true},
      {"added last, second deleted", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ProvisioningWorld world({.scenario = kRsaKeys.dump()});
    test::ProvisioningService second(
        test::OrganisationScenario("Second Org", "TestWireless", "bob@second.test", "access-token-2").dump());
    ASSERT_TRUE(second.Running()) << second.StartError();
    test::TrustEvery trust(world.Home(), {&world.service(), &second});
    struct Organisation {
      std::string name, identity, link, keyFile;
      std::map<std::string, std::string> wrote;  // the connection files its add left
    };
    std::vector<Organisation> added = {
        {"Test Organisation", kIdentity, world.Link(), "TestWireless-key.pem", {}},
        {"Second Org", "bob@second.test", world.Link("one-time-token-2", second.Url("/config")),
         "TestWireless-key.p12", {}}};
    if (!c.firstAddedFirst) std::swap(added[0], added[1]);
    for (Organisation& organisation : added) {
      ASSERT_EQ(test::AddProfileNow(organisation.link), 100);
      // The key file of the other kind went with the other's credential.
      Strings files = {"TestWireless-ca.pem", organisation.keyFile, "TestWireless-user.pem"};
      std::sort(files.begin(), files.end());
      EXPECT_EQ(world.ConnectionFiles(), files);
      for (const auto& name : files) organisation.wrote[name] = test::ReadFile(world.DataFile(name));
    }
    ASSERT_EQ(Lib_ProfileCount(), 2);
    const bool deletedWasInstalled = c.deleteFirst != c.firstAddedFirst;  // the one added last
    const Organisation& deleted = added[deletedWasInstalled ? 1 : 0];
    const Organisation& remaining = added[deletedWasInstalled ? 0 : 1];
    const std::string& deletedKey = deleted.keyFile;
    json listed = test::ProfileListDocument();
    int64_t index = listed["profiles"][0]["organization"] == deleted.name ? 0 : 1;
    ASSERT_EQ(listed["profiles"][index]["organization"], deleted.name);
    world.TakeLog();
    size_t callsBefore = world.netService().Journal().size();

    EXPECT_EQ(test::DeleteProfile(index), (json{{"result", true}, {"detail", SuccessLog()}, {"error", nullptr}}));

    ASSERT_EQ(Lib_ProfileCount(), 1);
    PalvineProfile left = GetProfileByIndex(0);
    ASSERT_EQ(left.MuserInfo.MorganizationName, remaining.name);
    std::string why;
    EXPECT_TRUE(test::ConnectionFilesCarry(world.DataFile(""), "TestWireless", left, why)) << why;
    Strings files;
    for (const auto& [name, bytes] : remaining.wrote) files.push_back(name);
    EXPECT_EQ(world.ConnectionFiles(), files);
    for (const auto& [name, bytes] : remaining.wrote) {
      // A PKCS#12 file written again differs in its salts.
      if (deletedWasInstalled && name.ends_with(kKeyP12FileEnding)) continue;
      EXPECT_EQ(test::ReadFile(world.DataFile(name)), bytes) << name;
    }
    EXPECT_EQ(test::FilesHolding(world.DataFile(""), deleted.wrote.at(deletedKey)), Strings{});

    // The connection is never removed; it is installed again only when it
    // carried the deleted profile's credential.
    auto calls = world.netService().Journal();
    calls.erase(calls.begin(), calls.begin() + static_cast<std::ptrdiff_t>(callsBefore));
    if (deletedWasInstalled) {
      ASSERT_EQ(calls.size(), 1u);
      EXPECT_EQ(calls[0].method, kAddNetworkConnection);
      ASSERT_EQ(calls[0].params.size(), 7u);
      EXPECT_EQ(calls[0].params[0], "TestWireless");
      EXPECT_EQ(calls[0].params[1], remaining.identity);
      EXPECT_EQ(calls[0].params[5], std::string(left.McertPassword.data(), left.McertPassword.size()));
    } else {
      EXPECT_TRUE(calls.empty());
    }
    auto log = world.TakeLog();
    EXPECT_NE(std::find(log.begin(), log.end(), Info(kConnectionKeptForAnotherProfile, "TestWireless")), log.end());
    EXPECT_EQ(std::count(log.begin(), log.end(),
                         Info("Connection installed again from the stored profile : ", "TestWireless")),
              deletedWasInstalled ? 1 : 0);
    EXPECT_EQ(ConnectionLogLines(log), Strings{});

    // The last profile that names it takes the connection and its files along.
    callsBefore = world.netService().Journal().size();
    EXPECT_EQ(test::DeleteProfile(0)["result"], true);
    EXPECT_EQ(DeleteCalls(world, callsBefore), (std::vector<Strings>{{"TestWireless", remaining.identity}}));
    EXPECT_EQ(world.ConnectionFiles(), Strings{});
    EXPECT_EQ(Lib_ProfileCount(), 0);
  }
}

// When the remaining profile's connection cannot be installed again, the
// deleted profile's credential still goes: the connection and its files are
// removed, and the result and a level 2 line say the remaining profile is
// left without its connection. When the service refuses that removal too,
// the files go all the same, and the delete says the removal was refused and
// is no success.
TEST(ProfileDelete, ARefusedReinstallKeepsNothingOfTheDeletedProfile) {
  for (bool removalRefused : {false, true}) {
    SCOPED_TRACE(removalRefused ? "the removal refused too" : "the removal done");
    ProvisioningWorld world;
    test::ProvisioningService second(
        test::OrganisationScenario("Second Org", "TestWireless", "bob@second.test", "access-token-2").dump());
    ASSERT_TRUE(second.Running()) << second.StartError();
    test::TrustEvery trust(world.Home(), {&world.service(), &second});
    ASSERT_EQ(test::AddProfileNow(world.Link()), 100);
    ASSERT_EQ(test::AddProfileNow(world.Link("one-time-token-2", second.Url("/config"))), 100);
    const std::string deletedKey = test::ReadFile(world.DataFile("TestWireless-key.p12"));
    ASSERT_FALSE(deletedKey.empty());
    ASSERT_EQ(test::ProfileListDocument()["profiles"][1]["organization"], "Second Org");
    world.netService().SetScenario(removalRefused
                                       ? R"({"add_network_connection": {"error": "refused"},
                                            "delete_network": {"error": "refused"}})"
                                       : R"({"add_network_connection": {"error": "refused"}})");
    world.TakeLog();
    size_t callsBefore = world.netService().Journal().size();

    json document = test::DeleteProfile(1);

    const std::string leftWithout = "Stored profile left without its connection : ";
    const std::string refusal = "Connection removal refused by the local service : ";
    EXPECT_EQ(document, (json{{"result", !removalRefused},
                              {"detail", SuccessLog() + (removalRefused ? refusal + "TestWireless\n" : "") +
                                             leftWithout + "TestWireless\n"},
                              {"error", nullptr}}));
    ASSERT_EQ(Lib_ProfileCount(), 1);
    EXPECT_EQ(test::ProfileListDocument()["profiles"][0]["organization"], "Test Organisation");
    auto calls = world.netService().Journal();
    calls.erase(calls.begin(), calls.begin() + static_cast<std::ptrdiff_t>(callsBefore));
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].method, kAddNetworkConnection);
    EXPECT_EQ(calls[0].params.at(1), kIdentity);
    EXPECT_EQ(calls[1].method, kDeleteNetwork);
    EXPECT_EQ(calls[1].params, (Strings{"TestWireless", "bob@second.test"}));
    EXPECT_EQ(world.ConnectionFiles(), Strings{});
    EXPECT_EQ(test::FilesHolding(world.DataFile(""), deletedKey), Strings{});
    auto log = world.TakeLog();
    const std::string removed = "Connection and files removed, they held no stored profile's credential : ";
    EXPECT_EQ(std::count(log.begin(), log.end(), Info(removed, "TestWireless")), removalRefused ? 0 : 1);
    EXPECT_EQ(std::count(log.begin(), log.end(), test::Erro(refusal, "TestWireless")), removalRefused ? 1 : 0);
    EXPECT_NE(std::find(log.begin(), log.end(), test::Erro(leftWithout, "TestWireless")), log.end());
    EXPECT_EQ(test::FileExists(world.DataFile("unremoved-connections.json")), removalRefused);
  }
}

// A service may name another organisation's configuration URL as its own
// (one provisioning service hosts many organisations). A re-add then keeps
// the URL its entry had, so each card stays its own entry: deleting it
// removes that entry and its own connection, whichever card goes first.
TEST(ProfileDelete, ACardWhoseServiceNamesAnotherProfilesUrlDeletesItsOwnEntry) {
  for (bool firstDeletedFirst : {true, false}) {
    SCOPED_TRACE(firstDeletedFirst ? "the first organisation's card deleted first" : "the second's deleted first");
    ProvisioningWorld world;
    const std::string firstUrl = world.service().Url("/config");
    test::ProvisioningService second(
        test::OrganisationScenario("Second Org", "SecondWireless", "bob@second.test", "access-token-2",
                                   {{"config", test::ConfigAnswer({{"config_endpoint", firstUrl}})}})
            .dump());
    ASSERT_TRUE(second.Running()) << second.StartError();
    test::TrustEvery trust(world.Home(), {&world.service(), &second});
    const std::string secondUrl = second.Url("/config");
    ASSERT_EQ(test::AddProfileNow(world.Link()), 100);
    ASSERT_EQ(test::AddProfileNow(world.Link("one-time-token-2", secondUrl)), 100);
    world.TakeLog();
    ASSERT_EQ(test::AddProfileNow(world.Link("one-time-token-3", secondUrl)), 100);

    auto log = world.TakeLog();
    EXPECT_NE(std::find(log.begin(), log.end(),
                        test::Warn("Configuration URL kept, another stored profile holds it : ", firstUrl)),
              log.end());
    auto stored = test::StoredProfilesIn(world.DataFile(kStoreFileName));
    ASSERT_EQ(stored.size(), 2u);
    EXPECT_EQ(stored[0].MuserInfo.MorganizationName, "Test Organisation");
    EXPECT_EQ(stored[0].MconfigEndPointUrl, firstUrl);
    EXPECT_EQ(stored[1].MuserInfo.MorganizationName, "Second Org");
    EXPECT_EQ(stored[1].MconfigEndPointUrl, secondUrl);

    struct Card {
      std::string organisation, ssid, identity;
    };
    std::vector<Card> cards = {{"Test Organisation", "TestWireless", kIdentity},
                               {"Second Org", "SecondWireless", "bob@second.test"}};
    if (!firstDeletedFirst) std::swap(cards[0], cards[1]);
    for (size_t i = 0; i < cards.size(); ++i) {
      SCOPED_TRACE(cards[i].organisation);
      json listed = test::ProfileListDocument();
      int64_t index = listed["profiles"][0]["organization"] == cards[i].organisation ? 0 : 1;
      ASSERT_EQ(listed["profiles"][index]["organization"], cards[i].organisation);
      size_t callsBefore = world.netService().Journal().size();

      EXPECT_EQ(test::DeleteProfile(index)["result"], true);

      EXPECT_EQ(DeleteCalls(world, callsBefore), (std::vector<Strings>{{cards[i].ssid, cards[i].identity}}));
      listed = test::ProfileListDocument();
      if (i == 0) {
        ASSERT_EQ(listed["count"], 1);
        EXPECT_EQ(listed["profiles"][0]["organization"], cards[1].organisation);
        EXPECT_EQ(world.ConnectionFiles(), FilesOf({cards[1].ssid}));
      } else {
        EXPECT_EQ(listed["count"], 0);
        EXPECT_EQ(world.ConnectionFiles(), Strings{});
      }
    }
  }
}

// A name from the service's configuration is quoted, never written raw: a
// line break in it cannot start a line that looks like the engine's own, and
// a terminal escape reaches no terminal.
TEST(ProfileDelete, NamesFromTheConfigurationCannotForgeLogLines) {
  const std::string forged = "Office\n2024/01/01 00:00:00.000000 log.cpp:1: [ERRO]:forged\x1b[31m";
  ProvisioningWorld world({.scenario = json{{"wireless", Wireless(forged, false)}}.dump()});
  ASSERT_EQ(test::AddProfileNow(world.Link()), 100);
  world.TakeLog();
  EXPECT_EQ(test::DeleteProfile(0)["result"], true);
  Strings lines = ConnectionLogLines(world.TakeLog());
  EXPECT_EQ(lines, (Strings{"[INFO]:" + std::string(kWirelessConfigRemoved) +
                                "Office\\n2024/01/01 00:00:00.000000 log.cpp:1: [ERRO]:forged\\x1b[31m",
                            "[INFO]:" + std::string(kWirelessFilesRemoved) +
                                "Office\\n2024/01/01 00:00:00.000000 log.cpp:1: [ERRO]:forged\\x1b[31m"}));
  std::string text = world.LogText();
  EXPECT_EQ(text.find("\n2024/01/01"), std::string::npos);
  EXPECT_EQ(text.find('\x1b'), std::string::npos);
}

TEST(ProfileDelete, MissingCaFileIsIgnored) {
  ProvisioningWorld world;
  ASSERT_EQ(test::AddProfileNow(world.Link()), 100);
  ASSERT_EQ(::unlink(world.DataFile("TestWireless-ca.pem").c_str()), 0);
  world.TakeLog();
  size_t requestsBefore = world.service().Journal().size();

  json document = test::DeleteProfile(0);

  std::string expected = std::string(kDeleteStep0) + std::string(kStepDone) + std::string(kDeleteStep2) +
                         std::string(kStepDone) + std::string(kDeleteStep3) +
                         std::string(kDeleteCertificatesIgnored) + std::string(kDeleteStep4) + std::string(kStepDone);
  EXPECT_EQ(document, (json{{"result", true}, {"detail", expected}, {"error", nullptr}}));
  EXPECT_TRUE(std::string(document["detail"]).find("Error in deleting cerificate. Ignoring\n") != std::string::npos);
  EXPECT_EQ(world.ConnectionFiles(), Strings{});
  EXPECT_EQ(Lib_ProfileCount(), 0);
  auto log = world.TakeLog();
  EXPECT_NE(std::find(log.begin(), log.end(), "[WARN]:" + std::string(kErrorDeletingCertificate)), log.end());
  EXPECT_NE(std::find(log.begin(), log.end(), "[ERRO]:" + std::string(kWirelessFilesNotRemoved) + "TestWireless"),
            log.end());
  auto events = test::PostedEvents(world.service().Journal(), requestsBefore);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].event["event_type"], kEventSuccess);
}

TEST(ProfileDelete, IndexOutsideTheList) {
  ProvisioningWorld world;
  ASSERT_EQ(test::AddProfileNow(world.Link()), 100);
  std::string statusBefore = test::TakeText(Lib_ProfileAddStatusDetail);
  size_t callsBefore = world.netService().Journal().size();

  for (int64_t index : {int64_t{-1}, int64_t{1}}) {
    SCOPED_TRACE(index);
    size_t requestsBefore = world.service().Journal().size();
    json document = test::DeleteProfile(index);

    std::string expected = std::string(kDeleteStep0) + std::string(kDeleteInvalidIndex);
    EXPECT_EQ(document, (json{{"result", false}, {"detail", expected}, {"error", json::object()}}));
    // Reported to the endpoint the engine still holds from the add.
    auto events = test::PostedEvents(world.service().Journal(), requestsBefore);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].path, "/events");
    EXPECT_EQ(events[0].event["event_type"], kEventFailure);
    EXPECT_EQ(events[0].event["message"], kValueOutOfRange);
    EXPECT_EQ(events[0].event["detail"], expected);
  }
  EXPECT_EQ(Lib_ProfileCount(), 1);
  EXPECT_EQ(world.netService().Journal().size(), callsBefore);
  EXPECT_EQ(Lib_ProfileAddStatusPercent(), 100);
  EXPECT_EQ(test::TakeText(Lib_ProfileAddStatusDetail), statusBefore);
}

TEST(ProfileDelete, ParseErrorText) {
  ProvisioningWorld world;
  json document = json::parse(ProfileDelete("1x"));
  EXPECT_EQ(document["detail"], std::string(kDeleteStep0) + std::string(kDeleteErrorParsingIndex));
  EXPECT_EQ(document["error"], json::object());
}

// Two organisations on their own test services, both enrolling RSA keys.
struct TwoOrganisations {
  explicit TwoOrganisations(const json& first, const json& second, bool ethernet = true)
      : world({.scenario = Merged(first).dump(), .ethernet = ethernet}), other(Merged(second).dump()) {
    if (!other.Running()) throw std::runtime_error("second service: " + other.StartError());
    trust = std::make_unique<test::TrustEvery>(world.Home(), std::vector<const test::ProvisioningService*>{
                                                                 &world.service(), &other});
  }
  static json Merged(json scenario) {
    scenario.update(kRsaKeys);
    return scenario;
  }
  std::string FirstLink() const { return world.Link(); }
  std::string SecondLink() const { return world.Link("one-time-token-2", other.Url("/config")); }
  // The listed position of the organisation's profile.
  static int64_t PositionOf(const std::string& organisation) {
    json listed = test::ProfileListDocument();
    for (const auto& p : listed["profiles"]) {
      if (p["organization"] == organisation) return p["index"];
    }
    return -1;
  }
  // The service's calls since `from`, each as its method and parameters
  // up to the identity.
  Strings CallsSince(size_t from) {
    Strings calls;
    auto journal = world.netService().Journal();
    for (size_t i = from; i < journal.size(); ++i) {
      calls.push_back(journal[i].method + " " + journal[i].params.at(0) + " " + journal[i].params.at(1));
    }
    return calls;
  }

  ProvisioningWorld world;
  test::ProvisioningService other;
  std::unique_ptr<test::TrustEvery> trust;
};

json WiredOnly(const std::string& organisation, const std::string& identity, const std::string& accessToken) {
  return {{"token", {{"json", {{"access_token", accessToken}}}}},
          {"config", test::ConfigAnswer({{"wireless_endpoint", ""}, {"wired_endpoint", "{base}/wired"}})},
          {"wired",
           {{"json",
             {{"organization_name", organisation}, {"auth_method", "EAP-TLS"}, {"recommended_identity", identity},
              {"username", "user"}, {"server_trust_ca", "{ca_pem}"}, {"est_endpoint", "{base}/est/"},
              {"est_token", "est-token-1"}}}}}};
}

// A data folder from before connections were told apart by kind can hold the
// wired connection "Campus" of one organisation and the wireless network
// "Campus" of another, both on one set of files (the one installed last
// wrote them). Deleting either profile removes its own connection with its
// identity and leaves its key in no file; the other connection gets its own
// profile's files back, or, when it cannot be installed now (wired, no
// Ethernet), goes too and its profile is named as left without it.
TEST(ProfileDelete, ConnectionsOfOneNameAndTwoKindsGoEachWithItsOwnProfile) {
  struct Case {
    const char* what;
    bool deleteWired;
    bool ethernet;
  } cases[] = {
      {"the wireless profile deleted", false, true},
      {"the wireless profile deleted, no Ethernet", false, false},
      {"the wired profile deleted", true, true},
      {"the wired profile deleted, no Ethernet", true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    json wiredCampus = test::OrganisationScenario("Campus", "CampusAir", "alice@campus.test", "access-token-1");
    wiredCampus["wireless"]["json"]["dual_wired_network"] = true;
    TwoOrganisations organisations(
        wiredCampus, test::OrganisationScenario("Second Org", "CampusB", "bob@second.test", "access-token-2"));
    ProvisioningWorld& world = organisations.world;
    ASSERT_EQ(test::AddProfileNow(organisations.FirstLink()), 100);
    ASSERT_EQ(test::AddProfileNow(organisations.SecondLink()), 100);
    // As an earlier version left it: the second organisation's network
    // "Campus", installed last, over the files of the wired "Campus".
    auto stored = test::StoredProfilesIn(world.DataFile(kStoreFileName));
    ASSERT_EQ(stored.size(), 2u);
    stored[1].MwirelessProfile.Mssid = "Campus";
    test::WriteStoredProfiles(world.DataFile(kStoreFileName), stored);
    ResetProfileStoreForTesting();
    for (auto ending : {kCaFileEnding, kUserFileEnding, kKeyPemFileEnding}) {
      ASSERT_EQ(::rename(world.DataFile("CampusB" + std::string(ending)).c_str(),
                         world.DataFile("Campus" + std::string(ending)).c_str()),
                0);
    }
    if (!c.ethernet) world.bus().KeepOnlyDevices({"wlan0"});
    const PalvineProfile& deleted = stored[c.deleteWired ? 0 : 1];
    const PalvineProfile& remaining = stored[c.deleteWired ? 1 : 0];
    // A wireless connection can always be installed again, a wired one only
    // with Ethernet.
    const bool reinstalled = c.deleteWired || c.ethernet;
    size_t callsBefore = world.netService().Journal().size();
    world.TakeLog();

    json document = test::DeleteProfile(organisations.PositionOf(deleted.MuserInfo.MorganizationName));

    const std::string leftWithout = "Stored profile left without its connection : Campus\n";
    EXPECT_EQ(document["result"], true);
    EXPECT_EQ(document["detail"], SuccessLog() + (reinstalled ? "" : leftWithout));
    Strings calls = organisations.CallsSince(callsBefore);
    Strings expected;
    if (c.deleteWired) {
      expected = {"delete_network Campus alice@campus.test", "delete_network CampusAir alice@campus.test",
                  "add_network_connection Campus bob@second.test"};
    } else if (c.ethernet) {
      expected = {"delete_network Campus bob@second.test", "add_wired_network_connection Campus alice@campus.test"};
    } else {
      expected = {"delete_network Campus bob@second.test", "delete_network Campus alice@campus.test"};
    }
    EXPECT_EQ(calls, expected);
    auto left = test::StoredProfilesIn(world.DataFile(kStoreFileName));
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].MuserInfo.MorganizationName, remaining.MuserInfo.MorganizationName);
    std::string why;
    if (reinstalled) {
      EXPECT_TRUE(test::ConnectionFilesCarry(world.DataFile(""), "Campus", remaining, why)) << why;
    } else {
      EXPECT_FALSE(test::FileExists(world.DataFile("Campus-user.pem")));
    }
    EXPECT_EQ(test::FilesHolding(world.DataFile(""), deleted.McertPrivatePEM.text()), Strings{});
  }
}

// Two wired-only organisations share the wired connection "Campus"; the one
// installed last is deleted once the machine lost its Ethernet interface
// (undocked). Its connection goes and its key is in no file, although the
// remaining profile's connection cannot be installed now: that profile is
// named as left without it. When the service refuses the removal, the delete
// says so and is no success, and the next profile operation asks again.
TEST(ProfileDelete, AnUndockedDeleteLeavesNothingOfTheDeletedProfile) {
  for (bool refused : {false, true}) {
    SCOPED_TRACE(refused ? "the removal refused" : "the removal done");
    TwoOrganisations organisations(WiredOnly("Campus", "alice@campus.test", "access-token-1"),
                                   WiredOnly("Campus", "bob@second.test", "access-token-2"));
    ProvisioningWorld& world = organisations.world;
    ASSERT_EQ(test::AddProfileNow(organisations.FirstLink()), 100);
    ASSERT_EQ(test::AddProfileNow(organisations.SecondLink()), 100);
    auto stored = test::StoredProfilesIn(world.DataFile(kStoreFileName));
    ASSERT_EQ(stored.size(), 2u);
    const std::string deletedKey(stored[1].McertPrivatePEM.text());
    ASSERT_FALSE(test::FilesHolding(world.DataFile(""), deletedKey).empty());
    world.bus().KeepOnlyDevices({"wlan0"});
    if (refused) world.netService().SetScenario(R"({"delete_network": {"error": "refused"}})");
    size_t callsBefore = world.netService().Journal().size();
    world.TakeLog();

    json document = test::DeleteProfile(1);

    const std::string leftWithout = "Stored profile left without its connection : Campus\n";
    const std::string refusal = "Connection removal refused by the local service : Campus\n";
    EXPECT_EQ(document["result"], !refused);
    EXPECT_EQ(document["detail"], SuccessLog() + (refused ? refusal : "") + leftWithout);
    EXPECT_EQ(organisations.CallsSince(callsBefore), Strings{"delete_network Campus bob@second.test"});
    ASSERT_EQ(Lib_ProfileCount(), 1);
    EXPECT_EQ(world.ConnectionFiles(), Strings{});
    EXPECT_EQ(test::FilesHolding(world.DataFile(""), deletedKey), Strings{});
    auto log = world.TakeLog();
    EXPECT_NE(std::find(log.begin(), log.end(), test::Erro(leftWithout.substr(0, leftWithout.size() - 1))),
              log.end());
    const std::string removed = "Connection and files removed, they held no stored profile's credential : Campus";
    EXPECT_EQ(std::count(log.begin(), log.end(), test::Info(removed)), refused ? 0 : 1);
    EXPECT_EQ(std::count(log.begin(), log.end(), test::Erro(refusal.substr(0, refusal.size() - 1))),
              refused ? 1 : 0);
    EXPECT_EQ(test::FileExists(world.DataFile("unremoved-connections.json")), refused);
    if (!refused) continue;
    // Kept beside the store, owner-only, until a later operation removes it.
    struct stat info {};
    ASSERT_EQ(::stat(world.DataFile("unremoved-connections.json").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0600u);
    EXPECT_EQ(json::parse(test::ReadFile(world.DataFile("unremoved-connections.json"))),
              json::parse(R"([{"name": "Campus", "kind": "wired", "identity": "bob@second.test"}])"));

    // Any next profile operation, here an add whose link does not parse.
    world.netService().SetScenario("{}");
    callsBefore = world.netService().Journal().size();
    EXPECT_EQ(test::AddProfileNow("selvodp://provision?nothing=here"), -9);
    EXPECT_EQ(organisations.CallsSince(callsBefore), Strings{"delete_network Campus bob@second.test"});
    EXPECT_FALSE(test::FileExists(world.DataFile("unremoved-connections.json")));
    log = world.TakeLog();
    EXPECT_EQ(std::count(log.begin(), log.end(), test::Info(removed)), 1);
    std::string detail = test::StatusRecord()["detail"];
    EXPECT_EQ(detail.find(refusal), std::string::npos) << detail;
  }
}

// Two stored entries alike in everything but the revoked mark are told apart
// by their order: the delete removes the one at the position given, and the
// connection both name stays with the other.
TEST(ProfileDelete, TheEntryAtThePositionIsTheOneRemoved) {
  for (int64_t position : {0, 1}) {
    SCOPED_TRACE(position);
    ProvisioningWorld world;
    ASSERT_EQ(test::AddProfileNow(world.Link()), 100);
    auto stored = test::StoredProfilesIn(world.DataFile(kStoreFileName));
    ASSERT_EQ(stored.size(), 1u);
    stored.push_back(stored[0]);
    stored[1].MIsRevoked = true;
    test::WriteStoredProfiles(world.DataFile(kStoreFileName), stored);
    ResetProfileStoreForTesting();
    json listed = test::ProfileListDocument();
    ASSERT_EQ(listed["count"], 2);
    size_t callsBefore = world.netService().Journal().size();

    EXPECT_EQ(test::DeleteProfile(position)["result"], true);

    auto left = test::StoredProfilesIn(world.DataFile(kStoreFileName));
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].MIsRevoked, position == 0);
    EXPECT_EQ(world.netService().Journal().size(), callsBefore);
    std::string why;
    EXPECT_TRUE(test::ConnectionFilesCarry(world.DataFile(""), "TestWireless", left[0], why)) << why;
  }
}

}  // namespace
}  // namespace palvine
