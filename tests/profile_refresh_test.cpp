/*
 * Drives Lib_ProfileRefresh end to end in a ProvisioningWorld, which fakes the organisation's web
 * service and the local network-connection service; each keeps a journal of the requests or calls
 * it received. A test first adds a profile, changes a scenario and records both journal sizes. It
 * then refreshes and checks the published code, the status detail, the one event posted, and only
 * the calls after the recorded point. LogOf builds expected details from step texts, so a change
 * to any step text or ending shows up in every test at once.
 */
#include "common/profile_refresh.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>

#include <nlohmann/json.hpp>

#include "common/data/operation_status.h"
#include "common/network_connections.h"
#include "common/profile_add.h"
#include "lib/palvine.h"
#include "tests/support/engine_calls.h"
#include "tests/support/log_capture.h"
#include "tests/support/organisations.h"
#include "tests/support/nm_mock.h"
#include "tests/support/provisioning_world.h"

namespace palvine {
namespace {

using nlohmann::json;
using test::ProvisioningWorld;

constexpr std::string_view kApiKeyHeader = "X-Tindrasol-Api-Key";

// Each step is followed by kStepDone except the last, which is followed by last, so LogOf({a, b},
// kStepFailed) gives a, done, b, failed. The pre-incremented counter equals steps.size() only at
// the final step, and an empty list yields an empty string.
std::string LogOf(std::initializer_list<std::string_view> steps, std::string_view last = kStepDone) {
  std::string log;
  size_t i = 0;
  for (auto text : steps) log.append(text).append(++i == steps.size() ? last : kStepDone);
  return log;
}

// The detail of a refresh that passes all eight steps, 0 through 7, each ending in done.
std::string FullRefreshLog() {
  return LogOf({kRefreshStep0, kRefreshStep1, kRefreshStep2, kRefreshStep3, kRefreshStep4, kRefreshStep5,
                kRefreshStep6, kRefreshStep7});
}

// Routes from index from onward, so requests made by the earlier add are left out. A from at or
// past the end gives an empty list.
std::vector<std::string> Routes(const std::vector<test::JournalEntry>& journal, size_t from) {
  std::vector<std::string> routes;
  for (size_t i = from; i < journal.size(); ++i) routes.push_back(journal[i].route);
  return routes;
}

// Refreshes a revoked profile where the scenario changes only the enrolment answer. The new
// certificate's not_after becomes the listed expiry, and both the revoked and auth-failed flags
// come back false.
TEST(ProfileRefresh, ReenrollsRevokedProfileAndReplacesItsConnection) {
  ProvisioningWorld world;
  ASSERT_EQ(test::AddProfileNow(world.Link()), 100);
  ASSERT_TRUE(Lib_RevokeCurrentProfile(0, true));
  ASSERT_EQ(test::ProfileListDocument()["profiles"][0]["isrevoked"], true);

  world.service().SetScenario(R"({"simpleenroll": {"est": {"enroll": {"chain": ["leaf"],
                                   "not_after": "2031-01-01T00:00:00Z"}}}})");
  // Journal sizes taken before the call mark where the refresh's own requests and connection calls
  // begin.
  size_t requestsBefore = world.service().Journal().size();
  size_t callsBefore = world.netService().Journal().size();

  Lib_ProfileRefresh(0);

  EXPECT_EQ(Lib_ProfileAddStatusPercent(), 100);
  json status = test::StatusRecord();
  EXPECT_EQ(status["result"], true);
  // Nothing of the add's log: the refresh starts from an empty result.
  EXPECT_EQ(status["detail"], FullRefreshLog());
  EXPECT_TRUE(status["error"].is_null());
  EXPECT_FALSE(Lib_ProfileAddStatusAuthFailed());

  json listed = test::ProfileListDocument();
  ASSERT_EQ(listed["count"], 1);
  EXPECT_EQ(listed["profiles"][0]["isrevoked"], false);
  EXPECT_EQ(listed["profiles"][0]["isauthfailed"], false);
  EXPECT_EQ(listed["profiles"][0]["expires"], 1924992000);  // 2031-01-01T00:00:00Z

  // No new access token: the stored one opens every request.
  auto journal = world.service().Journal();
  // Seven routes in this order: configuration, user info and wireless data, then the EST exchange,
  // then one event. No token route appears between them.
  EXPECT_EQ(Routes(journal, requestsBefore),
            (std::vector<std::string>{"config", "userinfo", "wireless", "cacerts", "csrattrs", "simpleenroll",
                                      "events"}));
  for (size_t i = requestsBefore; i < journal.size(); ++i) {
    if (journal[i].route == "userinfo" || journal[i].route == "wireless") {
      EXPECT_EQ(journal[i].Header(kApiKeyHeader), std::optional<std::string>("access-token-1"));
    }
  }
  auto events = test::PostedEvents(journal, requestsBefore);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].event["event_type"], kEventSuccess);
  EXPECT_EQ(events[0].event["message"], kEventRefreshSucceeded);
  EXPECT_EQ(events[0].event["detail"], "");
  // The event is sent with the key header present but empty, unlike the userinfo and wireless
  // requests.
  EXPECT_EQ(events[0].apiKey, std::optional<std::string>(""));

  // The old connection goes, then the new one is installed.
  auto calls = world.netService().Journal();
  ASSERT_EQ(calls.size(), callsBefore + 2);
  EXPECT_EQ(calls[callsBefore].method, "delete_network");
  // The delete names the connection and the identity it was installed with.
  EXPECT_EQ(calls[callsBefore].params, (std::vector<std::string>{"TestWireless", "alice@example.test"}));
  EXPECT_EQ(calls[callsBefore + 1].method, "add_network_connection");
  EXPECT_EQ(calls[callsBefore + 1].params[0], "TestWireless");

  // A second refresh works from what the first stored.
  Lib_ProfileRefresh(0);
  EXPECT_EQ(Lib_ProfileAddStatusPercent(), 100);
}

// A 401 on user info with the stored token fails the refresh at step 2 with code -39 and sets the
// auth-failed flag. The retry URL is the reauth_url from the configuration fetched during this
// refresh, not the one stored by the add.
TEST(ProfileRefresh, RejectedStoredTokenPointsAtTheRefreshedReauthUrl) {
  ProvisioningWorld world;
  ASSERT_EQ(test::AddProfileNow(world.Link()), 100);

  json scenario = {{"config", test::ConfigAnswer({{"reauth_url", "{base}/reauth-again"}})},
                   {"userinfo", {{"status", 401}}}};
  world.service().SetScenario(scenario.dump());
  size_t requestsBefore = world.service().Journal().size();

  Lib_ProfileRefresh(0);

  std::string reauth = world.service().Url("/reauth-again");
  // The retry text and the URL follow the failed step in the detail, and the same text is posted
  // as the event detail.
  std::string expected = LogOf({kRefreshStep0, kRefreshStep1, kRefreshStep2}, kStepFailed) +
                         std::string(kRetryUsingUrl) + reauth;
  EXPECT_EQ(Lib_ProfileAddStatusPercent(), -39);
  EXPECT_TRUE(Lib_ProfileAddStatusAuthFailed());
  json status = test::StatusRecord();
  EXPECT_EQ(status["result"], false);
  EXPECT_EQ(status["detail"], expected);
  // A failure publishes an empty object as error, where a success publishes null.
  EXPECT_EQ(status["error"], json::object());
  EXPECT_EQ(test::TakeText(Lib_ProfileGetFailedUrl), reauth);

  auto events = test::PostedEvents(world.service().Journal(), requestsBefore);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].event["event_type"], kEventRefreshFailure);
  EXPECT_EQ(events[0].event["message"], kErrorDownload);
  EXPECT_EQ(events[0].event["detail"], expected);
  EXPECT_EQ(events[0].apiKey, std::optional<std::string>(""));

  // Nothing was removed or stored.
  EXPECT_EQ(world.netService().Journal().size(), 1u);
  // The status carries the auth failure, but the stored profile's isauthfailed stays false.
  EXPECT_EQ(test::ProfileListDocument()["profiles"][0]["isauthfailed"], false);
}

// A 500 on simpleenroll fails step 5 with -69 and an EST event message. The only connection call
// is the add's install, so nothing was deleted without a new certificate in hand.
TEST(ProfileRefresh, FailedEnrollmentKeepsTheOldConnection) {
  ProvisioningWorld world;
  ASSERT_EQ(test::AddProfileNow(world.Link()), 100);
  world.service().SetScenario(R"({"simpleenroll": {"status": 500}})");
  size_t requestsBefore = world.service().Journal().size();

  Lib_ProfileRefresh(0);

  EXPECT_EQ(Lib_ProfileAddStatusPercent(), -69);
  EXPECT_FALSE(Lib_ProfileAddStatusAuthFailed());
  EXPECT_EQ(test::StatusRecord()["detail"],
            LogOf({kRefreshStep0, kRefreshStep1, kRefreshStep2, kRefreshStep3, kRefreshStep4, kRefreshStep5},
                  kStepFailed));
  auto events = test::PostedEvents(world.service().Journal(), requestsBefore);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].event["event_type"], kEventRefreshFailure);
  EXPECT_EQ(events[0].event["message"], kErrorEst);
  auto calls = world.netService().Journal();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].method, "add_network_connection");
}

// Indexes outside a one-profile list, including negative values and INT64_MAX, must leave the
// status of the earlier failed add untouched: its code, detail and auth flag. Neither service
// receives anything.
TEST(ProfileRefresh, IndexOutsideTheListChangesNothing) {
  ProvisioningWorld world;
  ASSERT_EQ(test::AddProfileNow(world.Link()), 100);
  // A later add that fails with the auth-failed flag set.
  world.service().SetScenario(R"({"token": {"status": 401}})");
  // A 401 on the token route makes this second add fail with -29. That status is what the
  // refreshes below must preserve.
  ASSERT_EQ(test::AddProfileNow(world.Link("one-time-token-2")), -29);
  ASSERT_TRUE(Lib_ProfileAddStatusAuthFailed());
  std::string statusBefore = test::TakeText(Lib_ProfileAddStatusDetail);
  size_t requestsBefore = world.service().Journal().size();
  size_t callsBefore = world.netService().Journal().size();
  ASSERT_EQ(Lib_ProfileCount(), 1);

  for (int64_t index : {int64_t{1}, int64_t{-1}, INT64_MAX}) {
    SCOPED_TRACE(index);
    Lib_ProfileRefresh(index);
    EXPECT_EQ(Lib_ProfileAddStatusPercent(), -29);
    EXPECT_EQ(test::TakeText(Lib_ProfileAddStatusDetail), statusBefore);
    EXPECT_TRUE(Lib_ProfileAddStatusAuthFailed());
  }
  EXPECT_EQ(world.service().Journal().size(), requestsBefore);
  EXPECT_EQ(world.netService().Journal().size(), callsBefore);
}

// No profile is stored, so "0" is a range error and "1x" a parse error. Both come back as a JSON
// document with an empty error object, change no status code and send no request.
TEST(ProfileRefresh, IndexErrorDocuments) {
  ProvisioningWorld world;
  int64_t codeBefore = Lib_ProfileAddStatusPercent();
  EXPECT_EQ(json::parse(ProfileRefresh("0")), (json{{"reason", "Range Error"}, {"error", json::object()}}));
  EXPECT_EQ(json::parse(ProfileRefresh("1x")), (json{{"reason", "Error parsing index"}, {"error", json::object()}}));
  EXPECT_EQ(Lib_ProfileAddStatusPercent(), codeBefore);
  EXPECT_TRUE(world.service().Journal().empty());
}

// A wired-only profile needs an Ethernet device. The mock bus lists Wi-Fi only, so the refresh
// stops after step 0 with -18, before any request except the failure event.
TEST(ProfileRefresh, WiredOnlyProfileWithoutEthernetFailsBeforeAnyRequest) {
  json scenario = {{"config", test::ConfigAnswer({{"wireless_endpoint", ""}, {"wired_endpoint", "{base}/wired"}})}};
  ProvisioningWorld world({.scenario = scenario.dump()});
  ASSERT_EQ(test::AddProfileNow(world.Link()), 100);
  // The profile's events go to its stored endpoint, wherever a new endpoint
  // list would point.
  scenario["config"] = test::ConfigAnswer(
      {{"wireless_endpoint", ""}, {"wired_endpoint", "{base}/wired"}, {"events_endpoint", "{base}/other-events"}});
  world.service().SetScenario(scenario.dump());
  size_t requestsBefore = world.service().Journal().size();
  size_t callsBefore = world.netService().Journal().size();

  // The Ethernet adapter is gone: a bus whose NetworkManager lists Wi-Fi only.
  test::SystemBusMock wifiOnly;
  wifiOnly.AddWifiDevice("wlan0", "wlan0", "52:54:00:ab:cd:ef");

  std::string returned = ProfileRefresh("0");

  // Step 0 done, then the missing-capability text, then the failed ending; the returned document
  // and the published status carry the same detail.
  std::string expected = LogOf({kRefreshStep0}) + std::string(kNoWiredCapability) + std::string(kStepFailed);
  EXPECT_EQ(Lib_ProfileAddStatusPercent(), -18);
  EXPECT_EQ(json::parse(returned)["detail"], expected);
  EXPECT_EQ(test::StatusRecord()["detail"], expected);
  EXPECT_FALSE(Lib_ProfileAddStatusAuthFailed());

  auto journal = world.service().Journal();
  // Exactly one new request, and its /events path rather than /other-events shows that no
  // configuration was fetched and that the stored endpoint was used.
  ASSERT_EQ(journal.size(), requestsBefore + 1);
  EXPECT_EQ(journal.back().path, "/events");
  auto events = test::PostedEvents(journal, requestsBefore);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].event["event_type"], kEventRefreshFailure);
  EXPECT_EQ(events[0].event["message"], kErrorNoWiredInterface);
  EXPECT_EQ(events[0].event["detail"], expected);
  EXPECT_EQ(world.netService().Journal().size(), callsBefore);

  auto log = world.TakeLog();
  // The error log line is the [ERRO]: prefix followed directly by the message.
  EXPECT_NE(std::find(log.begin(), log.end(), "[ERRO]:" + std::string(kWiredOnlyNoInterfaceLog)), log.end());
}

// The scenario of an organisation whose wireless network is `ssid`.
json WithWireless(const std::string& ssid) {
  // Only the wireless answer is replaced. The ssid given here names the installed connection and
  // prefixes its data files, as the tests below check.
  return {{"wireless",
           {{"json",
             {{"organization_name", "Test Organisation"}, {"ssid", ssid}, {"auth_method", "EAP-TLS"},
              {"recommended_identity", "alice@example.test"}, {"username", "alice"}, {"server_trust_ca", "{ca_pem}"},
              {"est_endpoint", "{base}/est/"}, {"est_token", "est-token-1"}, {"dual_wired_network", false}}}}}};
}

// The certificate and key files in the data folder, sorted.
std::vector<std::string> FilesOf(const std::string& name) {
  // Compared with ConnectionFiles as an ordered vector, so these endings must stay in the order
  // that listing returns.
  return {name + std::string(kCaFileEnding), name + std::string(kKeyP12FileEnding),
          name + std::string(kUserFileEnding)};
}

// The organisation renames its network between the add and the refresh: the
// refresh removes the connection under the name it was installed with, and
// nothing of either name is left once the profile is deleted.
TEST(ProfileRefresh, RemovesTheConnectionUnderTheNameItWasInstalledWith) {
  // An organisation with no wireless endpoint, whose wired answer's organization_name names the
  // connection.
  auto wired = [](const std::string& organisation) {
    return json{{"config", test::ConfigAnswer({{"wireless_endpoint", ""}, {"wired_endpoint", "{base}/wired"}})},
                {"wired",
                 {{"json",
                   {{"organization_name", organisation}, {"auth_method", "EAP-TLS"},
                    {"recommended_identity", "alice@example.test"}, {"username", "alice"},
                    {"server_trust_ca", "{ca_pem}"}, {"est_endpoint", "{base}/est/"},
                    {"est_token", "est-token-1"}}}}}};
  };
  struct Case {
    const char* what;
    json before, after;
    std::string oldName, newName, addMethod;
  };
  const std::vector<Case> cases = {
      {"wireless renamed", WithWireless("OldNet"), WithWireless("NewNet"), "OldNet", "NewNet",
       std::string(kAddNetworkConnection)},
      {"wired renamed", wired("Old Org"), wired("New Org"), "Old Org", "New Org",
       std::string(kAddWiredNetworkConnection)},
      {"same name", WithWireless("OldNet"), WithWireless("OldNet"), "OldNet", "OldNet",
       std::string(kAddNetworkConnection)},
  };
  // Each case builds its own world, so the connections and files of one case cannot leak into the
  // next.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ProvisioningWorld world({.scenario = c.before.dump()});
    ASSERT_EQ(test::AddProfileNow(world.Link()), 100);
    // After the add, only the three files under the old name exist.
    ASSERT_EQ(world.ConnectionFiles(), FilesOf(c.oldName));
    world.service().SetScenario(c.after.dump());
    size_t callsBefore = world.netService().Journal().size();

    Lib_ProfileRefresh(0);
    ASSERT_EQ(Lib_ProfileAddStatusPercent(), 100);

    auto calls = world.netService().Journal();
    // Exactly two calls: a delete under the old name with the identity, then an add under the new
    // name with the method matching the profile kind.
    ASSERT_EQ(calls.size(), callsBefore + 2);
    EXPECT_EQ(calls[callsBefore].method, kDeleteNetwork);
    EXPECT_EQ(calls[callsBefore].params, (std::vector<std::string>{c.oldName, "alice@example.test"}));
    EXPECT_EQ(calls[callsBefore + 1].method, c.addMethod);
    EXPECT_EQ(calls[callsBefore + 1].params[0], c.newName);
    // The refresh leaves the new name's files and none under the old name.
    EXPECT_EQ(world.ConnectionFiles(), FilesOf(c.newName));

    callsBefore = calls.size();
    // Deleting the profile makes one delete call, under the new name, and removes every connection
    // file.
    ASSERT_EQ(test::DeleteProfile(0)["result"], true);
    calls = world.netService().Journal();
    ASSERT_EQ(calls.size(), callsBefore + 1);
    EXPECT_EQ(calls[callsBefore].params, (std::vector<std::string>{c.newName, "alice@example.test"}));
    EXPECT_EQ(world.ConnectionFiles(), std::vector<std::string>{});
  }
}

// A refresh whose new connection is refused leaves the stored profile as it
// was, installed: the old connection, removed once the new certificate was in
// hand, is installed again from the profile's own files, also when the
// organisation renamed its network meanwhile. When that is refused too, the
// result says the profile is left without its connection.
TEST(ProfileRefresh, ARefusedInstallInstallsTheStoredProfileAgain) {
  struct Case {
    const char* what;
    std::string newName;
    const char* localService;
    bool reinstalled;
  } cases[] = {
      {"same name", "OldNet", R"({"add_network_connection": [{"error": "refused"}, {}]})", true},
      {"renamed", "NewNet", R"({"add_network_connection": [{"error": "refused"}, {}]})", true},
      {"the reinstall refused too", "OldNet", R"({"add_network_connection": {"error": "refused"}})", false},
  };
  const std::string leftWithout = "Stored profile left without its connection : ";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ProvisioningWorld world({.scenario = WithWireless("OldNet").dump()});
    ASSERT_EQ(test::AddProfileNow(world.Link()), 100);
    // Raw store bytes and the decoded profile are taken before the refresh; the store must come
    // back byte for byte.
    const std::string store = test::ReadFile(world.DataFile("profiles.wyqdata"));
    const auto stored = test::StoredProfilesIn(world.DataFile("profiles.wyqdata"));
    ASSERT_EQ(stored.size(), 1u);
    // The stored certificate password, matched against call parameters to tell the stored
    // credential from the new one.
    const std::string password(stored[0].McertPassword.data(), stored[0].McertPassword.size());
    std::map<std::string, std::string> before;
    // The CA and user files are compared byte for byte; the key file is checked through
    // ConnectionFilesCarry below.
    for (auto ending : {kCaFileEnding, kUserFileEnding}) {
      std::string name = "OldNet" + std::string(ending);
      before[name] = test::ReadFile(world.DataFile(name));
    }
    world.service().SetScenario(WithWireless(c.newName).dump());
    world.netService().SetScenario(c.localService);
    // Drops the add's log lines so later searches see only the refresh.
    world.TakeLog();
    size_t callsBefore = world.netService().Journal().size();

    Lib_ProfileRefresh(0);

    EXPECT_EQ(Lib_ProfileAddStatusPercent(), -79);
    EXPECT_EQ(test::ReadFile(world.DataFile("profiles.wyqdata")), store);
    auto calls = world.netService().Journal();
    // Removes the add's calls so index 0 is the refresh's first call.
    calls.erase(calls.begin(), calls.begin() + static_cast<std::ptrdiff_t>(callsBefore));
    ASSERT_GE(calls.size(), 3u);
    EXPECT_EQ(calls[0].method, kDeleteNetwork);
    EXPECT_EQ(calls[0].params, (std::vector<std::string>{"OldNet", "alice@example.test"}));
    EXPECT_EQ(calls[1].method, kAddNetworkConnection);
    EXPECT_EQ(calls[1].params.at(0), c.newName);
    EXPECT_NE(calls[1].params.at(5), password);  // the refused one carried the new credential
    // The last call naming the old connection installs it with the stored
    // profile's identity, files and password.
    auto old = test::CallsNaming(calls, "OldNet");
    ASSERT_FALSE(old.empty());
    EXPECT_EQ(old.back().method, kAddNetworkConnection);
    // Seven parameters: identity at 1, the user certificate file at 3 and the password at 5, as
    // these checks read them.
    ASSERT_EQ(old.back().params.size(), 7u);
    EXPECT_EQ(old.back().params[1], "alice@example.test");
    EXPECT_EQ(old.back().params[3], world.DataFile("OldNet-user.pem"));
    EXPECT_EQ(old.back().params[5], password);
    // After a rename, every non-delete call under the new name carries the refused new credential,
    // never the stored password.
    if (c.newName != "OldNet") {
      for (const auto& call : test::CallsNaming(calls, c.newName)) {
        if (call.method != kDeleteNetwork) {
          EXPECT_EQ(call.params.at(5), calls[1].params.at(5));
        }
      }
    }

    EXPECT_EQ(world.ConnectionFiles(), FilesOf("OldNet"));
    for (const auto& [name, bytes] : before) EXPECT_EQ(test::ReadFile(world.DataFile(name)), bytes) << name;
    std::string why;
    EXPECT_TRUE(test::ConnectionFilesCarry(world.DataFile(""), "OldNet", stored[0], why)) << why;

    auto log = world.TakeLog();
    std::string detail = test::StatusRecord()["detail"];
    // Either the log says the connection was installed again and the detail lacks the left-without
    // text, or the error line and the detail carry that text, the name and a newline.
    if (c.reinstalled) {
      EXPECT_NE(std::find(log.begin(), log.end(),
                          test::Info("Connection installed again from the stored profile : ", "OldNet")),
                log.end());
      EXPECT_EQ(detail.find(leftWithout), std::string::npos) << detail;
    } else {
      EXPECT_NE(std::find(log.begin(), log.end(), test::Erro(leftWithout, "OldNet")), log.end());
      EXPECT_NE(detail.find(leftWithout + "OldNet\n"), std::string::npos) << detail;
    }
  }
}

// A refresh after the organisation renamed its network: the service refuses
// to remove the old connection, first when the refresh clears it, then when
// the connections follow the store. The refresh itself succeeds, but its log
// and detail say the removal was refused, and the connection is kept beside
// the store until the next profile operation removes it.
TEST(ProfileRefresh, ARefusedRemovalOfTheOldConnectionIsReportedAndTriedAgain) {
  ProvisioningWorld world({.scenario = WithWireless("OldNet").dump()});
  ASSERT_EQ(test::AddProfileNow(world.Link()), 100);
  world.service().SetScenario(WithWireless("NewNet").dump());
  // Every delete is refused while this scenario is set.
  world.netService().SetScenario(R"({"delete_network": {"error": "refused"}})");
  world.TakeLog();
  size_t callsBefore = world.netService().Journal().size();

  Lib_ProfileRefresh(0);

  EXPECT_EQ(Lib_ProfileAddStatusPercent(), 100);
  const std::string refusal = "Connection removal refused by the local service : OldNet";
  std::string detail = test::StatusRecord()["detail"];
  // The refresh still reports 100; the refusal follows the last Done as its own line.
  EXPECT_TRUE(detail.ends_with("Done\n" + refusal + "\n")) << detail;
  auto log = world.TakeLog();
  EXPECT_NE(std::find(log.begin(), log.end(), "[ERRO]:" + refusal), log.end());
  // The info line for a successful removal must not appear while removal is refused.
  EXPECT_EQ(std::find(log.begin(), log.end(), test::Info("Connection removed, no stored profile names it : ", "OldNet")),
            log.end());
  auto old = test::CallsNaming(world.netService().Journal(), "OldNet");
  ASSERT_FALSE(old.empty());
  // The last call naming OldNet is a delete, so no add reinstalled the old connection.
  EXPECT_EQ(old.back().method, kDeleteNetwork);
  EXPECT_GT(world.netService().Journal().size(), callsBefore);
  // No stored profile names the old connection: its files go all the same.
  EXPECT_EQ(world.ConnectionFiles(), FilesOf("NewNet"));
  // The refused connection is recorded with its name, kind and identity, so that a later operation
  // can remove it.
  EXPECT_EQ(json::parse(test::ReadFile(world.DataFile("unremoved-connections.json"))),
            json::parse(R"([{"name": "OldNet", "kind": "wireless", "identity": "alice@example.test"}])"));

  // The next operation, the service accepting, removes it; the one after
  // that asks nothing more of it.
  world.netService().SetScenario("{}");
  // Round 0 makes exactly one delete of OldNet and logs it as removed. Round 1 finds no record and
  // calls nothing for OldNet. Both rounds leave no record file and no refusal in the detail.
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    callsBefore = world.netService().Journal().size();
    Lib_ProfileRefresh(0);
    EXPECT_EQ(Lib_ProfileAddStatusPercent(), 100);
    auto calls = world.netService().Journal();
    calls.erase(calls.begin(), calls.begin() + static_cast<std::ptrdiff_t>(callsBefore));
    auto named = test::CallsNaming(calls, "OldNet");
    if (round == 0) {
      ASSERT_EQ(named.size(), 1u);
      EXPECT_EQ(named[0].method, kDeleteNetwork);
      EXPECT_EQ(named[0].params, (std::vector<std::string>{"OldNet", "alice@example.test"}));
      log = world.TakeLog();
      EXPECT_NE(std::find(log.begin(), log.end(),
                          test::Info("Connection removed, no stored profile names it : ", "OldNet")),
                log.end());
    } else {
      EXPECT_TRUE(named.empty());
    }
    EXPECT_FALSE(test::FileExists(world.DataFile("unremoved-connections.json")));
    detail = test::StatusRecord()["detail"];
    EXPECT_EQ(detail.find(refusal), std::string::npos) << detail;
  }
}

}  // namespace
}  // namespace palvine
