/*
 * Drives profile adds from a provisioning link to the encrypted store, using a ProvisioningWorld
 * whose provisioning service, local network service, data files and log the tests read back. Most
 * tests start an add with Lib_ProfileAddAsync and poll the progress code until it is 100 or
 * negative. Others run it through test::AddProfileNow. They then check the status record, the
 * journals of requests each service received, the log lines, and the store decrypted directly from
 * disk. The cases cover each failing step, oversized answers, re-adds of a stored organisation,
 * redirects to another origin, secrets in plain files, certificate file layout, and refusals of
 * connections whose files would clash.
 */
#include "common/profile_add.h"

#include <sys/stat.h>
#include <unistd.h>

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/pkcs12.h>
#include <openssl/x509.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <cstdlib>
#include <map>
#include <thread>

#include <nlohmann/json.hpp>

#include "common/data/engine_state.h"
#include "common/data/https_client.h"
#include "common/data/operation_status.h"
#include "common/data/profile_store.h"
#include "common/data/service_api.h"
#include "common/network_connections.h"
#include "common/utilities/base64.h"
#include "common/utilities/encryption.h"
#include "common/utilities/openssl_ptr.h"
#include "lib/palvine.h"
#include "tests/support/engine_calls.h"
#include "tests/support/log_capture.h"
#include "tests/support/organisations.h"
#include "tests/support/provisioning_world.h"

namespace palvine {
namespace {

using test::ProvisioningWorld;
using test::TakeText;

// The detail of a complete add: each of the nine step texts followed by kStepDone, in step order.
// The success tests compare the status detail with it exactly.
std::string FullSuccessLog() {
  std::string log;
  for (auto text : {kAddStep0, kAddStep1, kAddStep2, kAddStep3, kAddStep4, kAddStep5, kAddStep6, kAddStep7, kAddStep8})
    log.append(text).append(kStepDone);
  return log;
}

// Polls the progress code until the add ends, collecting every code seen.
std::vector<int64_t> PollUntilDone() {
  std::vector<int64_t> seen;
  // At most 6000 polls about 1 ms apart, so a hung add ends the loop after roughly six seconds
  // instead of hanging the test. A code is appended only when it differs from the last one, so
  // seen lists the distinct codes in the order observed.
  for (int i = 0; i < 6000; ++i) {
    int64_t code = Lib_ProfileAddStatusPercent();
    if (seen.empty() || seen.back() != code) seen.push_back(code);
    // 100 ends a successful add and any negative code a failed one.
    if (code == 100 || code < 0) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  // Still needed after the final code is seen: an add can keep working after publishing it, such
  // as sending its event. Waiting here lets journals and files be checked in their final state.
  WaitForBackgroundAdd();
  return seen;
}

// Reads and decrypts the store file itself instead of asking the engine, so tests see what was
// actually written to disk. Failures are non-fatal and then give an empty list.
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
  // Strictly increasing: steps only move forward, even though the 1 ms poller can miss some of
  // them.
  for (size_t i = 1; i < seen.size(); ++i) EXPECT_LT(seen[i - 1], seen[i]);

  nlohmann::json status = nlohmann::json::parse(TakeText(Lib_ProfileAddStatusDetail));
  EXPECT_EQ(status["result"], true);
  EXPECT_EQ(status["detail"], FullSuccessLog());
  // On success the error member is present but null.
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
  // The header is sent but empty; comparing with an optional holding "" tells this apart from a
  // header that is absent.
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

namespace palvine {
namespace {

// An endpoint list whose passpoint and wireless endpoints are empty, leaving only a wired
// connection to install. With ethernet false in its row, the add fails at -18 inside the endpoint
// step.
const char* kWiredOnlyConfig = R"({"config": {"json": {
  "config_endpoint": "{base}/config", "est_endpoint": "{base}/est/", "passpoint_endpoint": "",
  "wired_endpoint": "{base}/wired", "reauth_url": "{base}/reauth", "token_endpoint": "{base}/token",
  "userinfo_endpoint": "{base}/userinfo", "events_endpoint": "{base}/events", "wireless_endpoint": "",
  "self_service_endpoint": "{base}/selfservice"}}})";

// Counts lines equal to text in full, not lines that merely contain it.
int CountLines(const std::vector<std::string>& lines, const std::string& text) {
  int n = 0;
  for (const auto& line : lines) n += line == text;
  return n;
}

// True if any journal entry asked for route.
bool Requested(const std::vector<test::JournalEntry>& journal, std::string_view route) {
  for (const auto& entry : journal)
    if (entry.route == route) return true;
  return false;
}

// In these rows a failing step n ends at -(10n + 9); for example, the token step, kAddStep2, ends
// at -29. The wired-only row ends at -18 instead. Each row checks the code, the detail ending, the
// failure event where one can be sent, and that nothing was stored.
TEST(ProfileAdd, EachFailingStepEndsWithItsCodeTextsAndEventAndSavesNothing) {
  struct Case {
    const char* what;
    std::string scenario;
    bool ethernet;
    const char* localService;  // stand-in scenario
    bool badLink;
    bool keyFolder;  // a folder in the storage key's place: the save fails
    int64_t code;
    std::string_view lastText;
    std::string_view error;
    const char* lastRoute;  // the last service route asked before the failure
  } cases[] = {
      {"link", "{}", true, "{}", true, false, -9, kAddStep0, kErrorInvalidSyntax, nullptr},
      {"endpoints", R"({"config": {"status": 500}})", true, "{}", false, false, -19, kAddStep1, kErrorNetwork, "config"},
      {"wired only", kWiredOnlyConfig, false, "{}", false, false, -18, kNoWiredCapability, kErrorNoWiredInterface,
       "config"},
      {"token", R"({"token": {"status": 500}})", true, "{}", false, false, -29, kAddStep2, kErrorDownload, "token"},
      {"user info", R"({"userinfo": {"status": 500}})", true, "{}", false, false, -39, kAddStep3, kErrorDownload,
       "userinfo"},
      {"configuration", R"({"wireless": {"status": 500}})", true, "{}", false, false, -49, kAddStep4, kErrorDownload,
       "wireless"},
      {"ca certificates", R"({"cacerts": {"status": 500}})", true, "{}", false, false, -59, kAddStep5,
       kErrorCertificate, "cacerts"},
      {"enrollment", R"({"simpleenroll": {"status": 500}})", true, "{}", false, false, -69, kAddStep6, kErrorEst,
       "simpleenroll"},
      {"install", "{}", true, R"({"add_network_connection": {"error": "refused"}})", false, false, -79, kAddStep7,
       kErrorConfiguration, "simpleenroll"},
      {"save", "{}", true, "{}", false, true, -89, kAddStep8, kErrorFile, "simpleenroll"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh world per row, so no store, file or journal carries over from one row to the next.
    ProvisioningWorld world({c.scenario, c.ethernet});
    world.netService().SetScenario(c.localService);
    if (c.keyFolder) {
      ASSERT_EQ(mkdir(world.DataFile("rsa_key.pem").c_str(), 0700), 0);
    }
    // A link without the expected parameters fails the first step, before any request reaches the
    // service.
    std::string link = c.badLink ? "selvodp://provision?nothing=here" : world.Link();
    Lib_ProfileAddAsync(link.c_str());
    std::vector<int64_t> seen = PollUntilDone();
    EXPECT_EQ(seen.back(), c.code);
    EXPECT_EQ(Lib_ProfileAddStatusPercent(), c.code);
    // The final code must be logged exactly twice, so both a missing line and an extra one fail.
    EXPECT_EQ(CountLines(world.TakeLog(), "[INFO]:Profile Add Status set to : " + std::to_string(c.code)), 2);

    nlohmann::json status = nlohmann::json::parse(TakeText(Lib_ProfileAddStatusDetail));
    std::string detail = status["detail"];
    EXPECT_EQ(status["result"], false);
    EXPECT_TRUE(status["error"].is_object());
    // The detail must end at the failing step's text followed by Failed, so no later step added
    // anything.
    EXPECT_TRUE(detail.ends_with(std::string(c.lastText) + "Failed\n")) << detail;

    auto journal = world.service().Journal();
    if (c.lastRoute) {
      EXPECT_TRUE(Requested(journal, c.lastRoute));
    }
    // Without an endpoint list the failure event has nowhere to go.
    if (c.code != -9 && c.code != -19) {
      ASSERT_FALSE(journal.empty());
      ASSERT_EQ(journal.back().route, "events");
      auto event = nlohmann::json::parse(journal.back().body)["events"][0];
      EXPECT_EQ(event["event_type"], "provision_passpoint_failure");
      // The event's message is the step's error text, and its detail is the same text the status
      // record holds.
      EXPECT_EQ(event["message"], std::string(c.error));
      EXPECT_EQ(event["detail"], detail);
    } else {
      EXPECT_FALSE(Requested(journal, "events"));
    }
    // Both endpoint-step failures stop the add before the token request.
    if (c.code == -18 || c.code == -19) {
      EXPECT_FALSE(Requested(journal, "token"));
    }
    // Nothing is stored whichever step failed, including the save step itself.
    EXPECT_FALSE(test::FileExists(world.DataFile("profiles.wyqdata")));
    EXPECT_EQ(GetProfileCount(), 0);
  }
}

// A field of a received record past its limit fails that step's decode like
// malformed JSON: the add ends at the step's code and nothing is stored. A
// field too big for any answer already fails at the answer's size cap.
TEST(ProfileAdd, OversizedFieldsEndTheAddAtTheirStepWithNothingStored) {
  // Builds a scenario for one route from that route's complete default answer, with only the given
  // fields replaced, wrapped as {route: {json: body}}. Every other field stays valid, so only the
  // field under test can fail the decode.
  auto answer = [](const char* route, nlohmann::json fields) {
    nlohmann::json defaults = {
        {"token", {{"access_token", "access-token-1"}}},
        {"userinfo", {{"organization_name", "Test Organisation"}, {"username", "alice"}, {"display_name", "Alice"}}},
        {"wireless",
         {{"organization_name", "Test Organisation"}, {"ssid", "TestWireless"}, {"auth_method", "EAP-TLS"},
          {"recommended_identity", "alice@example.test"}, {"username", "alice"}, {"server_trust_ca", "{ca_pem}"},
          {"est_endpoint", "{base}/est/"}, {"est_token", "est-token-1"}, {"dual_wired_network", false}}}};
    nlohmann::json body = defaults[route];
    body.update(fields);
    return nlohmann::json{{route, {{"json", body}}}}.dump();
  };
  struct Case {
    const char* what;
    std::string scenario;
    int64_t code;
    // Set when the field alone exceeds the size cap on a whole answer. The failure is then logged
    // by the HTTPS client, not by the decoder.
    bool pastAnswerCap = false;
  } cases[] = {
      {"display name at the limit", answer("userinfo", {{"display_name", std::string(kMaxReceivedTextField, 'd')}}),
       100},
      {"display name past the limit",
       answer("userinfo", {{"display_name", std::string(kMaxReceivedTextField + 1, 'd')}}), -39},
      {"display name of 100 MiB", answer("userinfo", {{"display_name", std::string(100 << 20, 'd')}}), -39, true},
      {"access token of 1 MiB", answer("token", {{"access_token", std::string(1 << 20, 't')}}), -29},
      {"SSID past the limit", answer("wireless", {{"ssid", std::string(kMaxReceivedTextField + 1, 's')}}), -49},
      {"CA text past its limit",
       answer("wireless", {{"server_trust_ca", std::string(kMaxReceivedCertificateField + 1, 'c')}}), -49},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ProvisioningWorld world({c.scenario});
    // AddProfileNow returns the final progress code. A field exactly at kMaxReceivedTextField
    // still ends at 100, while one byte more ends at the userinfo step's -39.
    EXPECT_EQ(test::AddProfileNow(world.Link()), c.code);
    if (c.code == 100) {
      EXPECT_EQ(GetProfileCount(), 1);
      continue;
    }
    auto lines = world.TakeLog();
    // A field past its limit must produce a log line that starts with the decode error and "json:
    // field ". An answer past the cap needs only kAnswerTooLarge somewhere in a line.
    std::string cause = c.pastAnswerCap ? std::string(https::kAnswerTooLarge) : "[ERRO]:" + std::string(kDecodeFailed) + "json: field ";
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&](const std::string& l) {
      return c.pastAnswerCap ? l.find(cause) != std::string::npos : l.starts_with(cause);
    }));
    EXPECT_FALSE(test::FileExists(world.DataFile("profiles.wyqdata")));
    EXPECT_EQ(GetProfileCount(), 0);
  }
}

// Without an Ethernet interface, a wireless add still ends at 100. kNoWiredInterfaceNote sits in
// the detail between the endpoint step and the token step, and exactly one warning is logged.
TEST(ProfileAdd, WirelessProfileWithoutEthernetWarnsAndSucceeds) {
  ProvisioningWorld world({"{}", false});
  Lib_ProfileAddAsync(world.Link().c_str());
  EXPECT_EQ(PollUntilDone().back(), 100);
  std::string detail = nlohmann::json::parse(TakeText(Lib_ProfileAddStatusDetail))["detail"];
  std::string expected = std::string(kAddStep0) + "Done\n" + std::string(kAddStep1) + "Done\n" +
                         std::string(kNoWiredInterfaceNote) + std::string(kAddStep2) + "Done\n";
  EXPECT_TRUE(detail.starts_with(expected)) << detail;
  EXPECT_EQ(CountLines(world.TakeLog(), "[WARN]:" + std::string(kNoWiredInterfaceLog)), 1);
}

TEST(ProfileAdd, RejectedTokenMarksAuthFailedBeforeTheCodeIsSeen) {
  ProvisioningWorld world({R"({"token": {"status": 401}})", true});
  Lib_ProfileAddAsync(world.Link().c_str());
  // Whoever sees the failure code first also sees the flag.
  bool flagWithCode = false;
  // Polls every 200 µs, up to 20000 times, and reads the auth-failed flag right after the first
  // negative code. The flag must therefore already be set when -29 becomes visible, not some time
  // after it.
  for (int i = 0; i < 20000; ++i) {
    int64_t code = Lib_ProfileAddStatusPercent();
    if (code < 0) {
      flagWithCode = Lib_ProfileAddStatusAuthFailed();
      EXPECT_EQ(code, -29);
      break;
    }
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  WaitForBackgroundAdd();
  EXPECT_TRUE(flagWithCode);
  EXPECT_TRUE(Lib_ProfileAddStatusAuthFailed());
  // A rejected token also publishes the service's reauth URL as the failed URL.
  EXPECT_EQ(TakeText(Lib_ProfileGetFailedUrl), world.service().Url("/reauth"));
}

TEST(ProfileAdd, SynchronousAddReturnsTheDocumentAsAJsonString) {
  ProvisioningWorld world;
  char* text = nullptr;
  std::string link = world.Link();
  // n is the length of the returned text. The buffer belongs to the caller, who frees it with
  // std::free.
  int64_t n = Lib_ProfileAdd(link.c_str(), &text);
  std::string encoded(text, static_cast<size_t>(n));
  std::free(text);
  ASSERT_TRUE(encoded.starts_with("\"{\\n  \\\"result\\\": true,"));
  ASSERT_TRUE(encoded.ends_with("\\n }\""));
  // The text is the status document encoded once more as a JSON string. The first parse yields the
  // inner document text, and the second parses that text as JSON.
  std::string document = nlohmann::json::parse(encoded);
  EXPECT_EQ(nlohmann::json::parse(document)["detail"], FullSuccessLog());
}

}  // namespace
}  // namespace palvine

namespace palvine {
namespace {

// An endpoint list with a passpoint endpoint and no wired one. The first add therefore stores a
// passpoint SSID, which the second add must not carry over.
const char* kPasspointConfig = R"({"config": {"json": {
  "config_endpoint": "{base}/config", "est_endpoint": "{base}/est/", "passpoint_endpoint": "{base}/passpoint",
  "wired_endpoint": "", "reauth_url": "{base}/reauth", "token_endpoint": "{base}/token",
  "userinfo_endpoint": "{base}/userinfo", "events_endpoint": "{base}/events", "wireless_endpoint": "{base}/wireless",
  "self_service_endpoint": "{base}/selfservice"}}})";

TEST(ProfileAdd, SecondAddOfAnotherOrganisationKeepsNothingOfTheFirst) {
  ProvisioningWorld world({kPasspointConfig, true});
  test::ProvisioningService second(R"({"token": {"json": {"access_token": "access-token-2"}},
      "userinfo": {"json": {"organization_name": "Second Org"}},
      "wireless": {"json": {"organization_name": "Second Org", "ssid": "SecondWireless", "auth_method": "EAP-TLS",
        "server_trust_ca": "{ca_pem}", "est_endpoint": "{base}/est/", "est_token": "est-token-2"}}})");
  // Trust both test CAs.
  std::string bundle = world.Home() + "/cas.pem";
  // Both services' CAs go into one bundle, and SSL_CERT_FILE points at it for the test's scope, so
  // TLS to either service verifies.
  test::WriteFile(bundle, test::ReadFile(world.service().CaFile()) + test::ReadFile(second.CaFile()));
  test::ScopedEnv trust("SSL_CERT_FILE", bundle);

  Lib_ProfileAddAsync(world.Link().c_str());
  ASSERT_EQ(PollUntilDone().back(), 100);
  // A second link with its own one-time token and the second service's configuration URL.
  Lib_ProfileAddAsync(world.Link("token-2", second.Url("/config")).c_str());
  ASSERT_EQ(PollUntilDone().back(), 100);

  ASSERT_EQ(GetProfileCount(), 2);
  PalvineProfile first = GetProfileByIndex(0), latest = GetProfileByIndex(1);
  EXPECT_EQ(first.MpasspointProfile.Mssid, "TestPasspoint");
  EXPECT_TRUE(latest.MpasspointProfile.Mssid.empty());
  EXPECT_EQ(latest.MwirelessProfile.Mssid, "SecondWireless");
  EXPECT_EQ(latest.MuserInfo.MorganizationName, "Second Org");
  int enrollmentsAtFirst = 0;
  for (const auto& entry : world.service().Journal()) enrollmentsAtFirst += entry.route == "simpleenroll";
  // The first service saw one enrollment only, so the second add did not enroll there.
  EXPECT_EQ(enrollmentsAtFirst, 1);
  bool enrolledAtSecond = false;
  for (const auto& entry : second.Journal())
    if (entry.route == "simpleenroll") enrolledAtSecond = entry.Header("Authorization") == "Bearer est-token-2";
  EXPECT_TRUE(enrolledAtSecond);
  auto calls = world.netService().Journal();
  ASSERT_FALSE(calls.empty());
  // No parameter of the last local install names the first profile's passpoint SSID.
  for (const auto& param : calls.back().params) EXPECT_EQ(param.find("TestPasspoint"), std::string::npos);
}

TEST(ProfileAddConcurrency, NewAddWaitsForThePreviousAddsEventWhileAPollerRuns) {
  ProvisioningWorld world({R"({"events": {"status": 204, "gate": "event"}})", true});
  std::atomic<bool> stop{false};
  // Calls every status and list entry point about once a millisecond while the adds run, so they
  // race with both adds' work.
  std::thread poller([&] {
    while (!stop) {
      (void)Lib_ProfileAddStatusPercent();
      (void)Lib_ProfileAddStatusAuthFailed();
      char* text = nullptr;
      Lib_ProfileAddStatusDetail(&text);
      std::free(text);
      Lib_ProfileList(&text);
      std::free(text);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  });
  Lib_ProfileAddAsync(world.Link().c_str());
  // The first add publishes 100, then its event waits at the gate.
  for (int i = 0; i < 20000 && Lib_ProfileAddStatusPercent() != 100; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  ASSERT_EQ(Lib_ProfileAddStatusPercent(), 100);
  // Makes sure the first add's event request has reached the service and is held at its gate.
  ASSERT_TRUE(world.service().WaitForRequests(1));
  std::atomic<bool> secondStarted{false};
  std::thread starter([&] {
    Lib_ProfileAddAsync(world.Link("token-2").c_str());
    secondStarted = true;
  });
  // 300 ms without returning shows that Lib_ProfileAddAsync is blocked behind the first add's
  // event.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_FALSE(secondStarted);  // still waiting for the first add's tail
  EXPECT_EQ(Lib_ProfileAddStatusPercent(), 100);
  // Releasing the event lets the first add finish, and only then does the second add start.
  world.service().OpenGate("event");
  starter.join();
  EXPECT_EQ(PollUntilDone().back(), 100);
  stop = true;
  poller.join();
  int events = 0;
  for (const auto& entry : world.service().Journal()) events += entry.route == "events";
  // Two events: the held one from the first add and the one from the second.
  EXPECT_EQ(events, 2);
  EXPECT_EQ(GetProfileCount(), 1);  // same configuration URL: replaced in place
}

TEST(ProfileAdd, NoSecretReachesTheLogOrAnyPlainFile) {
  ProvisioningWorld world;
  Lib_ProfileAddAsync(world.Link().c_str());
  ASSERT_EQ(PollUntilDone().back(), 100);
  // The link's one-time token is not kept once the add has ended.
  EXPECT_TRUE(Engine().browserData.Mtoken.empty());
  std::string password(GetProfileByIndex(0).McertPassword);
  // The stored certificate password has 32 characters, and its full text is one of the secrets
  // searched for below.
  ASSERT_EQ(password.size(), 32u);
  const std::string secrets[] = {"one-time-token-1", "access-token-1", "est-token-1", password};
  std::vector<std::string> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(world.DataFile(""))) {
    std::string name = entry.path().filename();
    // Files expected to hold secrets are skipped by name: the encrypted store, the storage key,
    // and each connection's CA, user and key files.
    bool secretFile = name == "profiles.wyqdata" || name == "rsa_key.pem" || name.ends_with("-ca.pem") ||
                      name.ends_with("-user.pem") || name.ends_with("-key.pem") || name.ends_with("-key.p12");
    if (entry.is_regular_file() && !secretFile) files.push_back(entry.path());
  }
  ASSERT_FALSE(files.empty());  // ui.log at least
  for (const auto& file : files) {
    std::string content = test::ReadFile(file);
    // Each remaining file, the log among them, must contain none of the one-time token, the access
    // token, the EST token or the certificate password.
    for (const auto& secret : secrets) EXPECT_EQ(content.find(secret), std::string::npos) << file;
  }
}

TEST(ProfileAdd, EventTimeCarriesTheLocalOffset) {
  struct Case {
    const char* zone;
    const char* suffix;
  } cases[] = {{"UTC", "Z"}, {"Asia/Kolkata", "+05:30"}};
  for (const auto& c : cases) {
    test::ScopedEnv zone("TZ", c.zone);
    // tzset makes the process read TZ again. The one after the loop rereads it once each row's
    // scoped TZ has been restored.
    tzset();
    ProvisioningWorld world;
    Lib_ProfileAddAsync(world.Link().c_str());
    ASSERT_EQ(PollUntilDone().back(), 100);
    auto journal = world.service().Journal();
    std::string time = nlohmann::json::parse(journal.back().body)["events"][0]["event_time"];
    EXPECT_TRUE(time.ends_with(c.suffix)) << time;
    // The length must equal a date-time of the form shown plus the suffix, so no fractional
    // seconds are allowed; for example, 19 + 6 = 25 characters with "+05:30".
    EXPECT_EQ(time.size(), std::string("2026-01-01T00:00:00").size() + std::string(c.suffix).size()) << time;
  }
  tzset();
}

// The first certificate of a PEM text.
ossl::X509Ptr FirstCertificate(const std::string& pem) {
  // Reads only the first certificate in the text. The result holds null when the text has none.
  ossl::BioPtr bio(BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())));
  return ossl::X509Ptr(PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr));
}

// Standard base64 of the SHA-256 digest of text, the form in which the stored thumbprint is
// compared.
std::string Sha256Base64(std::string_view text) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  EVP_Digest(text.data(), text.size(), digest, &size, EVP_sha256(), nullptr);
  return base64::EncodeStd(digest, size);
}

// However the EST server orders its answer, the certificate file handed to
// the local network service starts with the device certificate, and loads
// with the key file as a pair; what the profile stores stays as enrolled.
TEST(ProfileAdd, CertificateFileStartsWithTheDeviceCertificate) {
  // The csrattrs answer for the RSA-2048 row. Rows without one get the service's default, EC
  // P-256.
  const nlohmann::json rsa2048 = {
      {"est", {{"asn1", {"seq", {"seq", {"oid", "1.2.840.113549.1.1.1"}, {"set", {"int", 2048}}},
                         {"oid", "1.2.840.113549.1.1.11"}}}}}};
  struct Key {
    const char* what;
    nlohmann::json csrattrs;  // null: the service's default, EC P-256
    bool isEC;
  };
  struct Order {
    const char* what;
    std::vector<std::string> chain;
  };
  const std::vector<Key> keys = {{"RSA-2048 PEM", rsa2048, false}, {"EC P-256 PKCS#12", nullptr, true}};
  const std::vector<Order> orders = {{"leaf only", {"leaf"}},
                                     {"leaf then CA", {"leaf", "ca"}},
                                     {"CA then leaf", {"ca", "leaf"}},
                                     {"CA, intermediate, leaf", {"ca", "issuing", "leaf"}}};
  // Every key type is paired with every answer order, eight worlds in all.
  for (const Key& key : keys) {
    for (const Order& order : orders) {
      SCOPED_TRACE(std::string(key.what) + ", " + order.what);
      nlohmann::json enroll = {{"chain", order.chain}};
      // In the three-certificate chain, the leaf is signed by the intermediate, not by the CA.
      if (order.chain.size() == 3) enroll["signer"] = "issuing";
      nlohmann::json scenario = {{"simpleenroll", {{"est", {{"enroll", enroll}}}}}};
      if (!key.csrattrs.is_null()) scenario["csrattrs"] = key.csrattrs;
      ProvisioningWorld world({.scenario = scenario.dump()});
      ASSERT_EQ(test::AddProfileNow(world.Link()), 100);

      std::string leaf;
      for (const auto& entry : world.service().Journal()) {
        // The leaf is the certificate issued at the service's last enrollment, read from its
        // journal.
        if (entry.route == "simpleenroll") leaf = entry.raw["est"]["issued_pem"].get<std::string>();
      }
      ASSERT_FALSE(leaf.empty());
      std::string answer;  // the bundle in the answer's order
      std::string others;
      for (const auto& name : order.chain) {
        std::string pem = name == "leaf" ? leaf : test::ReadFile(world.service().CertificateFile(name));
        answer += pem;
        if (name != "leaf") others += pem;
      }

      auto profiles = StoredProfiles(world);
      ASSERT_EQ(profiles.size(), 1u);
      const PalvineProfile& stored = profiles[0];
      EXPECT_EQ(stored.McertIsEC, key.isEC);
      // The profile keeps the bundle exactly as received, in the answer's order, and its
      // thumbprint covers that same text.
      EXPECT_EQ(stored.McertPublicPEM.text(), answer);
      EXPECT_EQ(stored.McertThumbprint, Sha256Base64(answer));

      std::string userFile = test::ReadFile(world.DataFile("TestWireless-user.pem"));
      // The file handed to the local service is reordered: the leaf first, then the other
      // certificates in their received order.
      EXPECT_EQ(userFile, leaf + others);
      std::string password(stored.McertPassword.data(), stored.McertPassword.size());
      ossl::X509Ptr first = FirstCertificate(userFile);
      ASSERT_TRUE(first);

      if (key.isEC) {
        // The PKCS#12 file: the device certificate with its key, and the
        // network's CA.
        std::string p12 = test::ReadFile(world.DataFile("TestWireless-key.p12"));
        const unsigned char* cursor = reinterpret_cast<const unsigned char*>(p12.data());
        ossl::Pkcs12Ptr file(d2i_PKCS12(nullptr, &cursor, static_cast<long>(p12.size())));
        ASSERT_TRUE(file);
        EVP_PKEY* pkey = nullptr;
        X509* certificate = nullptr;
        STACK_OF(X509)* cas = nullptr;
        // The stored password opens the file. The key and the certificate are then owned by the
        // smart pointers below, and the CA stack is freed at the end.
        ASSERT_EQ(PKCS12_parse(file.get(), password.c_str(), &pkey, &certificate, &cas), 1);
        ossl::PkeyPtr keyOwner(pkey);
        ossl::X509Ptr certificateOwner(certificate);
        ossl::X509Ptr networkCa = FirstCertificate(test::ReadFile(world.service().CaFile()));
        EXPECT_EQ(X509_cmp(certificate, first.get()), 0);
        EXPECT_EQ(X509_check_private_key(certificate, pkey), 1);
        // One extra certificate only, the network's CA, even when the chain carried an
        // intermediate.
        ASSERT_EQ(sk_X509_num(cas), 1);
        EXPECT_EQ(X509_cmp(sk_X509_value(cas, 0), networkCa.get()), 0);
        sk_X509_pop_free(cas, X509_free);
      } else {
        // The key file and the first certificate load as a pair.
        std::string keyFile = test::ReadFile(world.DataFile("TestWireless-key.pem"));
        EXPECT_EQ(keyFile, stored.McertPrivatePEM.text());
        ossl::BioPtr bio(BIO_new_mem_buf(keyFile.data(), static_cast<int>(keyFile.size())));
        // The key file is encrypted, and the stored certificate password decrypts it.
        ossl::PkeyPtr pkey(PEM_read_bio_PrivateKey(bio.get(), nullptr, nullptr, password.data()));
        ASSERT_TRUE(pkey);
        EXPECT_EQ(X509_check_private_key(first.get(), pkey.get()), 1);
      }
    }
  }
}

}  // namespace
}  // namespace palvine

namespace palvine {
namespace {

// Following the link of an organisation already stored is a re-add: one that
// fails leaves the working profile as it was, its stored entry and the files
// its installed connection uses byte for byte.
TEST(ProfileAdd, AFailedReAddKeepsTheWorkingProfilesFiles) {
  struct Case {
    const char* what;
    const char* localService;
    const char* folderAt;  // a folder in this file's place (empty: none)
  } cases[] = {
      {"the local service refuses the new connection", R"({"add_network_connection": {"error": "refused"}})", ""},
      {"the key file cannot be written", "{}", "TestWireless-key.p12"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ProvisioningWorld world;
    // The first add installs the connection whose files must survive the failed re-add.
    ASSERT_EQ(test::AddProfileNow(world.Link()), 100);
    const std::vector<std::string> names = {"TestWireless-ca.pem", "TestWireless-key.p12", "TestWireless-user.pem"};
    ASSERT_EQ(world.ConnectionFiles(), names);
    if (*c.folderAt) {
      // The key file is replaced by a folder, so writing it fails during the re-add.
      ASSERT_EQ(unlink(world.DataFile(c.folderAt).c_str()), 0);
      ASSERT_EQ(mkdir(world.DataFile(c.folderAt).c_str(), 0700), 0);
    }
    std::map<std::string, std::string> before;
    for (const auto& name : names) {
      // The folder case keeps no bytes for that name; what is checked is that the folder itself
      // remains.
      if (name != c.folderAt) before[name] = test::ReadFile(world.DataFile(name));
    }
    const std::string store = test::ReadFile(world.DataFile("profiles.wyqdata"));
    const std::string list = TakeText(Lib_ProfileList);
    size_t installsBefore = world.netService().Journal().size();
    world.netService().SetScenario(c.localService);

    // Both cases end at -79, the install step, with the new one-time token.
    EXPECT_EQ(test::AddProfileNow(world.Link("one-time-token-2")), -79);

    // A new certificate was enrolled, and none of it stayed.
    auto journal = world.service().Journal();
    // Two enrollments, so the re-add got as far as a new certificate before failing.
    EXPECT_EQ(std::count_if(journal.begin(), journal.end(),
                            [](const test::JournalEntry& e) { return e.route == "simpleenroll"; }),
              2);
    EXPECT_EQ(world.ConnectionFiles(), names);
    for (const auto& [name, bytes] : before) EXPECT_EQ(test::ReadFile(world.DataFile(name)), bytes) << name;
    if (*c.folderAt) {
      EXPECT_TRUE(std::filesystem::is_directory(world.DataFile(c.folderAt)));
    }
    // A refusing local service still received one more install call. With the unwritable key file
    // there was none, so the write failed before any install.
    EXPECT_EQ(world.netService().Journal().size(), installsBefore + (*c.folderAt ? 0 : 1));
    EXPECT_EQ(test::ReadFile(world.DataFile("profiles.wyqdata")), store);
    EXPECT_EQ(TakeText(Lib_ProfileList), list);
  }
}

// A redirect that libcurl would follow to another origin ends the add at the
// step whose credential it would have carried, and nothing reaches that
// origin; redirects within the service's own origin still serve the add.
TEST(ProfileAdd, CredentialRedirectsToAnotherOriginEndTheAdd) {
  test::ProvisioningService other(R"({"token": {"json": {"access_token": "stolen-token"}},
      "userinfo": {"json": {"organization_name": "Other Organisation"}}})");
  ASSERT_TRUE(other.Running()) << other.StartError();
  // Builds a 302 answer with the given Location headers in order and, when statusLine is not null,
  // a status line written out as given.
  auto redirect = [](const char* statusLine, std::vector<std::string> locations) {
    nlohmann::json route = {{"status", 302}, {"headers", nlohmann::json::array()}};
    if (statusLine != nullptr) route["status_line"] = statusLine;
    for (const auto& location : locations) route["headers"].push_back({"Location", location});
    return route;
  };
  const std::string there = other.BaseUrl();
  struct Case {
    const char* what;
    nlohmann::json scenario;
    int64_t code;
  } cases[] = {
      {"token: status line with two spaces, to another port",
       {{"token", redirect("HTTP/1.1  302 Found", {there + "/token"})}}, -29},
      {"user info: two Location headers, the first to another port",
       {{"userinfo", redirect(nullptr, {there + "/userinfo", "/userinfo-moved"})}}, -39},
      {"token and user info moved within the origin",
       {{"token", {{"redirect", {{"to", "/token-moved"}, {"status", 307}}}}},
        {"userinfo", {{"redirect", {{"to", "{base}/userinfo-moved"}}}}},
        {"routes",
         {{"/token-moved", {{"method", "POST"}, {"json", {{"access_token", "access-token-1"}}}}},
          {"/userinfo-moved", {{"json", {{"organization_name", "Test Organisation"}, {"username", "alice"}}}}}}}},
       100},
  };
  // Each row gets a fresh world, while the other origin's journal is cleared, so any request it
  // receives comes from this row.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ProvisioningWorld world({c.scenario.dump()});
    other.ClearJournal();
    EXPECT_EQ(test::AddProfileNow(world.Link()), c.code);
    // The other origin receives nothing in any row, not even in the row whose redirects stay
    // within the service's origin.
    EXPECT_TRUE(other.Journal().empty());
    auto lines = world.TakeLog();
    std::string refused = "[ERRO]:" + std::string(https::kPostingFailed) + std::string(https::kCrossOriginRedirect);
    // Exactly one refusal line for each row that fails, and none for the row that succeeds.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), refused), c.code == 100 ? 0 : 1);
    if (c.code == 100) {
      ASSERT_EQ(GetProfileCount(), 1);
      EXPECT_EQ(GetProfileByIndex(0).MaccessToken.MaccessToken.text(), "access-token-1");
      EXPECT_EQ(GetProfileByIndex(0).MuserInfo.MorganizationName, "Test Organisation");
    } else {
      EXPECT_FALSE(test::FileExists(world.DataFile("profiles.wyqdata")));
      EXPECT_EQ(GetProfileCount(), 0);
    }
  }
}

}  // namespace
}  // namespace palvine

namespace palvine {
namespace {

// A complete wireless answer for the given SSID. dualWired asks for a wired connection too, named
// after the organisation.
nlohmann::json WirelessAnswer(const std::string& ssid, bool dualWired) {
  return {{"json",
           {{"organization_name", "Test Organisation"}, {"ssid", ssid}, {"auth_method", "EAP-TLS"},
            {"recommended_identity", "alice@example.test"}, {"username", "alice"}, {"server_trust_ca", "{ca_pem}"},
            {"est_endpoint", "{base}/est/"}, {"est_token", "est-token-1"}, {"dual_wired_network", dualWired}}}};
}

// The three connection file names for one name, compared with what ConnectionFiles lists.
std::vector<std::string> FilesOf(const std::string& name) {
  return {name + std::string(kCaFileEnding), name + std::string(kKeyP12FileEnding),
          name + std::string(kUserFileEnding)};
}

// An add leaves no connection that no stored profile names, whatever step it
// ends at: what it installed before a later installation was refused goes
// again, and so does the old name's connection after a re-add that renames it.
TEST(ProfileAdd, LeavesNoConnectionThatNoStoredProfileNames) {
  using Strings = std::vector<std::string>;
  struct Case {
    const char* what;
    const char* storedSsid;  // a re-add of this profile; empty: a new add
    nlohmann::json wireless;
    const char* localService;
    int64_t code;
    Strings removed;  // installed before: the add's last call naming it removes it
    Strings refused;  // never installed: no call after the refused one but a removal
    const char* kept;  // the name whose connection and files stay (empty: none)
  } cases[] = {
      {"new add, the derived wired connection refused", "", WirelessAnswer("TestWireless", true),
       R"({"add_wired_network_connection": {"error": "refused"}})", -79, {"TestWireless"}, {"Test Organisation"}, ""},
      {"re-add renaming the SSID", "OldNet", WirelessAnswer("NewNet", false), "{}", 100, {"OldNet"}, {}, "NewNet"},
      {"re-add renaming the SSID, the new connection refused", "OldNet", WirelessAnswer("NewNet", false),
       R"({"add_network_connection": {"error": "refused"}})", -79, {}, {"NewNet"}, "OldNet"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ProvisioningWorld world;
    std::string store;
    // For a re-add, a profile under storedSsid is stored first and the store's bytes are kept for
    // comparison.
    if (*c.storedSsid) {
      world.service().SetScenario(nlohmann::json{{"wireless", WirelessAnswer(c.storedSsid, false)}}.dump());
      ASSERT_EQ(test::AddProfileNow(world.Link()), 100);
      store = test::ReadFile(world.DataFile(kStoreFileName));
    }
    world.service().SetScenario(nlohmann::json{{"wireless", c.wireless}}.dump());
    world.netService().SetScenario(c.localService);
    // Drops earlier log lines, so the removal lines below must come from the add under test.
    world.TakeLog();
    size_t callsBefore = world.netService().Journal().size();

    EXPECT_EQ(test::AddProfileNow(world.Link("one-time-token-2")), c.code);

    auto calls = world.netService().Journal();
    // Only the calls made by the add under test are checked.
    calls.erase(calls.begin(), calls.begin() + static_cast<std::ptrdiff_t>(callsBefore));
    auto log = world.TakeLog();
    for (const auto& name : c.removed) {
      SCOPED_TRACE(name);
      auto named = test::CallsNaming(calls, name);
      ASSERT_FALSE(named.empty());
      // The add's last call naming this connection removes it, and passes the name and the
      // identity.
      EXPECT_EQ(named.back().method, kDeleteNetwork);
      EXPECT_EQ(named.back().params, (Strings{name, "alice@example.test"}));
      EXPECT_NE(
          std::find(log.begin(), log.end(), test::Info("Connection removed, no stored profile names it : ", name)),
          log.end());
    }
    for (const auto& name : c.refused) {
      SCOPED_TRACE(name);
      auto named = test::CallsNaming(calls, name);
      ASSERT_FALSE(named.empty());
      // The refused call is the first call naming the connection whose method appears quoted in
      // the local service's scenario. Every later call naming it must be a removal.
      auto refusedAt = std::find_if(named.begin(), named.end(), [&](const test::ServiceRequest& call) {
        return std::string_view(c.localService).find("\"" + call.method + "\"") != std::string_view::npos;
      });
      ASSERT_NE(refusedAt, named.end());
      for (auto after = refusedAt + 1; after != named.end(); ++after) EXPECT_EQ(after->method, kDeleteNetwork);
    }
    if (std::string_view(c.what).starts_with("new add")) {
      // The wireless connection was installed first.
      auto named = test::CallsNaming(calls, "TestWireless");
      // Exactly two calls name the wireless connection: its install, then its removal.
      ASSERT_EQ(named.size(), 2u);
      EXPECT_EQ(named[0].method, kAddNetworkConnection);
    }
    if (c.code == 100) {
      EXPECT_EQ(Lib_ProfileCount(), 1);
    } else if (*c.storedSsid) {
      // A failed re-add leaves the store byte for byte as it was before.
      EXPECT_EQ(test::ReadFile(world.DataFile(kStoreFileName)), store);
    } else {
      EXPECT_FALSE(test::FileExists(world.DataFile(kStoreFileName)));
      EXPECT_EQ(Lib_ProfileCount(), 0);
    }
    // Only the kept name's three files remain, or none at all.
    EXPECT_EQ(world.ConnectionFiles(), *c.kept ? FilesOf(c.kept) : Strings{});
    if (*c.kept) {
      std::string why;
      EXPECT_TRUE(test::ConnectionFilesCarry(world.DataFile(""), c.kept, GetProfileByIndex(0), why)) << why;
    }
  }
}

// Two different connections never share files: a wired connection and
// another profile's wireless one of the same name would both read one set,
// and so would two names of one file stem. The add that would is refused
// before anything is written or installed; the stored profile keeps its
// files, and its delete takes everything along.
TEST(ProfileAdd, AConnectionThatWouldUseAnotherProfilesFilesIsRefused) {
  struct Organisation {
    const char* name;
    const char* ssid;
    const char* identity;
    bool derivedWired;  // a wired connection named after the organisation
  };
  // wiredCampus's derived wired name equals ssidCampus's SSID. slashed and escaped have different
  // SSIDs that reach one file stem, because / in a stem becomes %2F.
  const Organisation wiredCampus{"Campus", "CampusAir", "alice@campus.test", true};
  const Organisation ssidCampus{"Second Org", "Campus", "bob@second.test", false};
  const Organisation slashed{"Slash Org", "Guest/Staff", "carol@slash.test", false};
  const Organisation escaped{"Escape Org", "Guest%2FStaff", "dan@escape.test", false};
  struct Case {
    const char* what;
    Organisation first, second;
    bool ethernet;
    const char* other;  // how the refusal names the first one's connection
  } cases[] = {
      {"an SSID of another's wired name", wiredCampus, ssidCampus, true, "Campus (wired)"},
      {"an SSID of another's wired name, no Ethernet", wiredCampus, ssidCampus, false, "Campus (wired)"},
      {"a wired name of another's SSID", ssidCampus, wiredCampus, true, "Campus (wireless)"},
      {"a wired name of another's SSID, no Ethernet", ssidCampus, wiredCampus, false, "Campus (wireless)"},
      {"an SSID of another's file stem", slashed, escaped, true, "Guest/Staff (wireless)"},
      {"an SSID of another's file stem, the other way", escaped, slashed, true, "Guest%2FStaff (wireless)"},
  };
  auto scenario = [](const Organisation& o, const char* token) {
    nlohmann::json s = test::OrganisationScenario(o.name, o.ssid, o.identity, token);
    s["wireless"]["json"]["dual_wired_network"] = o.derivedWired;
    return s;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Ethernet varies, so the clash is refused whether or not a wired connection could actually be
    // installed.
    ProvisioningWorld world({.scenario = scenario(c.first, "access-token-1").dump(), .ethernet = c.ethernet});
    test::ProvisioningService second(scenario(c.second, "access-token-2").dump());
    ASSERT_TRUE(second.Running()) << second.StartError();
    // Both services' CAs are trusted, so the second add fails only at the clash.
    test::TrustEvery trust(world.Home(), {&world.service(), &second});
    ASSERT_EQ(test::AddProfileNow(world.Link()), 100);
    std::map<std::string, std::string> files;
    for (const auto& name : world.ConnectionFiles()) files[name] = test::ReadFile(world.DataFile(name));
    const std::string store = test::ReadFile(world.DataFile(kStoreFileName));
    size_t callsBefore = world.netService().Journal().size();
    world.TakeLog();

    // The clash is refused at the install step with -79.
    EXPECT_EQ(test::AddProfileNow(world.Link("one-time-token-2", second.Url("/config"))), -79);

    const std::string refusal =
        std::string("Connection not installed, its files are those of another stored profile's connection : ") +
        c.other;
    std::string detail = test::StatusRecord()["detail"];
    EXPECT_TRUE(detail.ends_with(std::string(kAddStep7) + "Failed\n" + refusal + "\n")) << detail;
    auto log = world.TakeLog();
    EXPECT_NE(std::find(log.begin(), log.end(), "[ERRO]:" + refusal), log.end());
    // No call at all reached the local service, so nothing was installed or removed.
    EXPECT_EQ(world.netService().Journal().size(), callsBefore);
    EXPECT_EQ(test::ReadFile(world.DataFile(kStoreFileName)), store);
    std::vector<std::string> names;
    for (const auto& [name, bytes] : files) {
      names.push_back(name);
      EXPECT_EQ(test::ReadFile(world.DataFile(name)), bytes) << name;
    }
    // The first profile's files are unchanged, and no new file appeared next to them.
    EXPECT_EQ(world.ConnectionFiles(), names);
    ASSERT_EQ(Lib_ProfileCount(), 1);
    PalvineProfile first = GetProfileByIndex(0);
    std::string why;
    EXPECT_TRUE(test::ConnectionFilesCarry(world.DataFile(""), c.first.ssid, first, why)) << why;

    // The first profile's delete takes its own connections and files.
    callsBefore = world.netService().Journal().size();
    // The delete removes the derived wired connection first, when there is one, then the wireless
    // connection. Each call passes the name and the identity, and every file goes with them.
    EXPECT_EQ(test::DeleteProfile(0)["result"], true);
    auto calls = world.netService().Journal();
    std::vector<std::vector<std::string>> removed;
    for (size_t i = callsBefore; i < calls.size(); ++i) removed.push_back(calls[i].params);
    std::vector<std::vector<std::string>> expected;
    if (c.first.derivedWired) expected.push_back({c.first.name, c.first.identity});
    expected.push_back({c.first.ssid, c.first.identity});
    EXPECT_EQ(removed, expected);
    EXPECT_EQ(world.ConnectionFiles(), std::vector<std::string>{});
  }
}

}  // namespace
}  // namespace palvine
