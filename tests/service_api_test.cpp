/*
 * Tests the calls to the provisioning web service: fetching the endpoint list, downloading the
 * access token and user information, and posting events. They run against a local
 * ProvisioningService whose answers are set through scenario JSON. Each test checks three things:
 * the engine state reached through Engine(), the log lines taken from LogCapture, and the requests
 * recorded in the service journal. The fixture resets the wait limits and the working state around
 * each test. Tests that need endpoints first call FetchEndpoints, which throws away that call's
 * log lines and journal entries so later checks see only their own.
 */
#include "common/data/service_api.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/data/engine_state.h"
#include "common/utilities/device_identity.h"
#include "tests/support/log_capture.h"
#include "tests/support/provisioning_service.h"

namespace palvine {
namespace {

using test::Erro;
using test::Info;
using test::JournalEntry;
using test::LogCapture;
using test::ProvisioningService;
using test::ServiceTrust;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::StartsWith;

class ServiceApiTest : public testing::Test {
 protected:
  // The order matters. The user agent is built before LogCapture starts so its one-time line stays
  // out of every capture. The state is cleared before browserData is set, so every test starts
  // with the "link-token" key and the service's config URL.
  void SetUp() override {
    ASSERT_TRUE(service_.Running()) << service_.StartError();
    https::ResetWaitLimitsForTesting();
    GetUserAgent();  // built and logged once per process; keep its line out of the captures
    log_ = std::make_unique<LogCapture>();
    ClearWorkingState();
    Engine().browserData = BrowserRedirectData{"link-token", service_.Url("/config")};
  }
  void TearDown() override {
    // Limits are reset here too because EventPostOutcomes shortens them in the middle of a test.
    https::ResetWaitLimitsForTesting();
    ClearWorkingState();
  }

  // Endpoints of the default organisation, fetched from the service.
  void FetchEndpoints() {
    // Fails the test if the list cannot be fetched. The log lines and journal entries it made are
    // then thrown away.
    ASSERT_TRUE(GetEndPointsFromServer());
    log_->Take();
    service_.ClearJournal();
  }

  JournalEntry OnlyRequest() {
    auto journal = service_.Journal();
    EXPECT_EQ(journal.size(), 1u);
    // When nothing was recorded, an empty entry is returned so the test can go on after the failed
    // size check.
    return journal.empty() ? JournalEntry{} : journal[0];
  }

  ProvisioningService service_;
  // Built from service_, so it must be declared after it: members are built in order of
  // declaration.
  ServiceTrust trust_{service_};
  std::unique_ptr<LogCapture> log_;
};

// ---- endpoint list ----

TEST_F(ServiceApiTest, EndpointListIsStoredInBothPlaces) {
  // The list must end up both in Engine().endPoints and in the current profile, giving three log
  // lines. No passpoint endpoint is given by default.
  ASSERT_TRUE(GetEndPointsFromServer());
  const EndPointsData& ep = Engine().endPoints;
  EXPECT_EQ(ep.Mconfig, service_.Url("/config"));
  EXPECT_EQ(ep.Mest, service_.Url("/est/"));
  EXPECT_EQ(ep.Mwireless, service_.Url("/wireless"));
  EXPECT_EQ(ep.MselfServicepoint, service_.Url("/selfservice"));
  EXPECT_EQ(ep.Mpasspoint, "");
  EXPECT_EQ(Engine().CurrentProfile.Mendpoints, ep);
  auto lines = log_->Take();
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_THAT(lines[0], StartsWith(Info(kResponseSize)));
  EXPECT_EQ(lines[1], Info(kWirelessEndpointFound));
  EXPECT_EQ(lines[2], Info(kSelfServiceEndpointFound));
}

TEST_F(ServiceApiTest, EndpointAnswer401CarryingAListMarksAndSucceeds) {
  // {base} in the scenario stands for the service's own address, as the Url checks below confirm.
  service_.SetScenario(R"({"config": {"status": 401, "json": {"passpoint_endpoint": "{base}/passpoint",
                          "wired_endpoint": "{base}/wired", "reauth_url": "{base}/reauth"}}})");
  // A 401 answer marks MAuthFailed, yet the list it carries is still read and the call succeeds,
  // with the status in the first error line.
  EXPECT_TRUE(GetEndPointsFromServer());
  EXPECT_TRUE(Engine().CurrentProfile.MAuthFailed);
  EXPECT_EQ(Engine().endPoints.Mpasspoint, service_.Url("/passpoint"));
  EXPECT_EQ(Engine().CurrentProfile.Mendpoints.MreauthUrl, service_.Url("/reauth"));
  EXPECT_THAT(log_->Take(), ElementsAre(Erro(std::string(kFailedToGetConfigurationEndpoints) + "401"),
                                        Info(kPasspointEndpointFound), Info(kWiredEndpointFound)));
}

// An answer with only reauth and token URLs makes the call fail. It is not marked as an
// authentication failure, and both stored copies keep the two URLs.
TEST_F(ServiceApiTest, EndpointAnswerWithOnlyReauthAndTokenFailsButKeepsThem) {
  service_.SetScenario(R"({"config": {"json": {"reauth_url": "{base}/reauth", "token_endpoint": "{base}/token"}}})");
  EXPECT_FALSE(GetEndPointsFromServer());
  EXPECT_FALSE(Engine().CurrentProfile.MAuthFailed);
  for (const EndPointsData* ep : {&Engine().endPoints, &Engine().CurrentProfile.Mendpoints}) {
    EXPECT_EQ(ep->MreauthUrl, service_.Url("/reauth"));
    EXPECT_EQ(ep->Mtoken, service_.Url("/token"));
    EXPECT_EQ(ep->Mwireless, "");
  }
}

TEST_F(ServiceApiTest, RefreshKeepsStoredEndpointsWhenTheAnswerDoesNotDecode) {
  PalvineProfile stored;
  stored.Mendpoints.Mconfig = service_.Url("/config");
  stored.Mendpoints.Mwired = "https://stored.example/wired";
  SetCurrentProfile(stored);
  // The numeric "port" stops the answer from decoding, and the decode error line names a number.
  service_.SetScenario(R"({"config": {"json": {"wireless_endpoint": "{base}/wireless", "port": 443}}})");
  // A refresh that cannot decode still returns true and keeps the profile's stored endpoints, so
  // the wired endpoint is still reported from stored data.
  EXPECT_TRUE(GetEndPointsFromServerUpgrade());
  EXPECT_EQ(Engine().endPoints, stored.Mendpoints);
  EXPECT_EQ(Engine().CurrentProfile.Mendpoints, stored.Mendpoints);
  auto lines = log_->Take();
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_THAT(lines[1], StartsWith(Erro(kDecodeFailed)));
  EXPECT_THAT(lines[1], HasSubstr("number"));
  EXPECT_EQ(lines[2], Info(kWiredEndpointFound));
  EXPECT_EQ(OnlyRequest().target, "/config");
}

TEST_F(ServiceApiTest, EndpointRequestWithoutUrlFailsAtSending) {
  // An empty config URL fails while sending, and the logged cause names the empty scheme.
  Engine().browserData.MconfigEndPoint = "";
  EXPECT_FALSE(GetEndPointsFromServer());
  EXPECT_THAT(log_->Take(), ElementsAre(Erro(std::string(https::kGetEndpointsFailed) +
                                             "unsupported protocol scheme \"\"")));
}

// ---- the decoder family, through the real requests ----

TEST_F(ServiceApiTest, DecoderTable) {
  // Endpoints come first, and an access token is set so the user information request can carry its
  // key.
  FetchEndpoints();
  Engine().accessToken.MaccessToken = ByteString::FromText("access-token");
  struct Row {
    const char* what;
    const char* route;        // "token" or "userinfo"
    std::string answer;       // the route's answer in the scenario
    bool result;
    std::string value;        // access token or organisation name afterwards
    std::vector<std::string> decodeLines;  // prefixes of the lines after the length line
  };
  const std::vector<Row> rows = {
      {"token", "token", R"({"json": {"access_token": "tok-1"}})", true, "tok-1", {}},
      {"token with letter case differing", "token", R"({"json": {"Access_Token": "tok-2"}})", true, "tok-2", {}},
      {"token missing", "token", R"({"json": {"token_type": "bearer"}})", false, "", {}},
      {"token null", "token", R"({"body": "null"})", false, "", {}},
      {"token not JSON", "token", R"({"body": "<html>denied</html>"})", false, "",
       {Info(kDecodeRetrying), Erro(kDecodeFailed)}},
      {"token surrounded by line feeds", "token", R"({"body": "\n\n{\"access_token\":\"tok-3\"}\n"})", true,
       "tok-3", {}},
      {"organisation", "userinfo", R"({"json": {"organization_name": "Org", "username": "u"}})", true, "Org", {}},
      {"organisation with letter case differing", "userinfo", R"({"json": {"Organization_Name": "Org 2"}})", true,
       "Org 2", {}},
      {"numeric organisation", "userinfo", R"({"json": {"organization_name": 12}})", false, "",
       {Info(kDecodeRetrying), Erro(kDecodeFailed)}},
      {"organisation empty beside a number", "userinfo", R"({"json": {"organization_name": "", "id": 7}})", false,
       "", {Erro(kDecodeFailed)}},
      // "Org" followed by the invalid byte 0xFF.
      {"invalid UTF-8", "userinfo", R"({"body_b64": "eyJvcmdhbml6YXRpb25fbmFtZSI6Ik9yZ/8ifQ=="})", true,
       "Org\xEF\xBF\xBD", {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    service_.SetScenario("{\"" + std::string(row.route) + "\": " + row.answer + "}");
    std::string value;
    bool result;
    // On token rows, the token must be marked as set and copied into the current profile even when
    // the row fails and its value is empty.
    if (std::string(row.route) == "token") {
      result = DownloadAccessToken();
      value = std::string(Engine().accessToken.MaccessToken.text());
      EXPECT_EQ(Engine().CurrentProfile.MaccessToken, Engine().accessToken);
      EXPECT_TRUE(Engine().accessToken.MaccessToken.isSet);
    } else {
      result = DownloadUserInfo();
      value = Engine().userInfo.MorganizationName;
      EXPECT_EQ(Engine().CurrentProfile.MuserInfo, Engine().userInfo);
    }
    EXPECT_EQ(result, row.result);
    EXPECT_EQ(value, row.value);
    auto lines = log_->Take();
    // Every row logs the length line first, followed by exactly the decode lines it lists. Rows
    // with none listed log only the length line.
    ASSERT_EQ(lines.size(), 1 + row.decodeLines.size()) << testing::PrintToString(lines);
    EXPECT_THAT(lines[0], StartsWith(Info(kResponseSize)));
    for (size_t i = 0; i < row.decodeLines.size(); ++i) {
      EXPECT_THAT(lines[i + 1], StartsWith(row.decodeLines[i]));
    }
  }
}

// The key of a field past its limit is the answer's own text: quoted in the
// decoder's lines, it can neither start a line of its own nor reach the
// terminal as an escape sequence.
TEST_F(ServiceApiTest, AnOversizedFieldsKeyStaysInsideItsLogLine) {
  // The oversized value is kMaxReceivedTextField + 1 bytes, one past the limit, under a key made
  // from the row.
  FetchEndpoints();
  Engine().accessToken.MaccessToken = ByteString::FromText("access-token");
  const std::string forged = "2001/02/03 04:05:06.000007 profile_store.cpp:80: [INFO]:Profile data updated";
  const std::string oversized(kMaxReceivedTextField + 1, 'v');
  const std::string limit = " longer than " + std::to_string(kMaxReceivedTextField) + " bytes";
  struct Row {
    const char* what;
    std::string key;
    std::string quoted;  // as the lines show it
  };
  // In the second row, the first 64 raw bytes of the key are kept: the 6 of the escape and line
  // feed, then 58 of forged. They are followed by the cut marker and the count of the rest, 6 +
  // forged.size() - 64.
  const std::vector<Row> rows = {
      {"short key", "a\x1b[2J\nb", "a\\x1b[2J\\nb"},
      {"key holding a whole line", "\x1b[31m\n" + forged,
       "\\x1b[31m\\n" + forged.substr(0, 58) + std::string(log::kOutsideTextCut) +
           std::to_string(6 + forged.size() - 64) + ")"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    nlohmann::json answer = {{"json", {{"organization_name", "Org"}, {row.key, oversized}}}};
    service_.SetScenario(nlohmann::json{{"userinfo", answer}}.dump());
    EXPECT_FALSE(DownloadUserInfo());
    std::string cause = "json: field " + row.quoted + limit;
    // The same quoted cause shows up first in the retry line and then in the failure line.
    EXPECT_THAT(log_->Take(), ElementsAre(StartsWith(Info(kResponseSize)), Info(kDecodeRetrying, cause),
                                          Erro(kDecodeFailed, cause)));
  }
  // The whole log file is read back, not just the captured lines, to show that no raw escape byte
  // and no forged line start reached the file.
  std::string text = test::ReadFile(log_->path());
  EXPECT_EQ(text.find('\x1b'), std::string::npos);
  for (const auto& line : test::SplitLines(text)) {
    EXPECT_FALSE(line.starts_with(forged.substr(0, 27))) << line;
  }
}

TEST_F(ServiceApiTest, FirstReadingKeepsFieldsTheFlatReadingLeavesOut) {
  // Letter case differs and the key field is set: the record reading alone decides.
  SecureBytes body = ToSecureBytes(R"({"ORGANIZATION_NAME":"Org","UserName":"alice","display_name":"Alice"})");
  UserInfoData info;
  info.MuserName = "stale";
  // The first reading matches keys regardless of letter case and keeps display_name. It replaces
  // the stale user name.
  jsonBytesToUserInfoData(body, info);
  EXPECT_EQ(info, (UserInfoData{"Org", "alice", "Alice"}));

  // A failed first reading empties the record before the flat reading.
  jsonBytesToUserInfoData(ToSecureBytes(R"({"organization_name":"Org","username":["x"]})"), info);
  // The user name is an array, so the first reading fails, and afterwards even the valid
  // organisation name is gone.
  EXPECT_EQ(info, UserInfoData{});
}

TEST_F(ServiceApiTest, RefusedStatusesAndThe401Mark) {
  FetchEndpoints();
  struct Row {
    const char* route;
    int status;
    bool marks;
  };
  // Only 401 marks MAuthFailed. The 500 and 403 refusals fail without marking it.
  for (const Row& row : {Row{"token", 500, false}, Row{"token", 401, true}, Row{"userinfo", 403, false},
                         Row{"userinfo", 401, true}}) {
    SCOPED_TRACE(std::string(row.route) + " " + std::to_string(row.status));
    // The mark is cleared for each row, so a 401 row cannot leak into the next one.
    Engine().CurrentProfile.MAuthFailed = false;
    service_.SetScenario("{\"" + std::string(row.route) + "\": {\"status\": " + std::to_string(row.status) +
                         ", \"json\": {\"access_token\": \"t\", \"organization_name\": \"o\"}}}");
    bool result = std::string(row.route) == "token" ? DownloadAccessToken() : DownloadUserInfo();
    EXPECT_FALSE(result);
    EXPECT_EQ(Engine().CurrentProfile.MAuthFailed, row.marks);
    // The only log line is the error with the status number added to its end.
    EXPECT_THAT(log_->Take(), ElementsAre(Erro(std::string(kFailedToAuthenticate) + std::to_string(row.status))));
  }
}

TEST_F(ServiceApiTest, ShortBodyFailsWithTheReadText) {
  FetchEndpoints();
  // The service announces 100 bytes but closes after 10.
  service_.SetScenario(R"({"userinfo": {"body": "{\"organization_name\":\"Org\"}", "content_length": 100,
                           "close_after": 10}})");
  EXPECT_FALSE(DownloadUserInfo());
  auto lines = log_->Take();
  ASSERT_EQ(lines.size(), 2u);
  // The length line shows the announced 100, not the number of bytes actually read.
  EXPECT_EQ(lines[0], Info(std::string(kResponseSize) + "100"));
  EXPECT_THAT(lines[1], StartsWith(Erro(https::kReadFailed)));
  // Nothing from the partly read body is kept.
  EXPECT_EQ(Engine().userInfo, UserInfoData{});
}

// ---- events ----

ProvisioningEvent SampleEvent() { return {"provision_success", "2025-03-04T05:06:07Z", "done <ok>", "step 9"}; }

TEST_F(ServiceApiTest, EventPostOutcomes) {
  FetchEndpoints();
  Engine().accessToken.MaccessToken = ByteString::FromText("access-token");
  // Both 204 and a 200 with an ignored body count as success and log nothing.
  EXPECT_TRUE(SendEventLog(SampleEvent()));  // the default answer is 204
  service_.SetScenario(R"({"events": {"status": 200, "body": "ignored"}})");
  EXPECT_TRUE(SendEventLog(SampleEvent()));
  EXPECT_THAT(log_->Take(), ElementsAre());

  service_.SetScenario(R"({"events": {"status": 401}})");
  // Unlike the token and user information calls, a 401 on an event does not mark MAuthFailed.
  EXPECT_FALSE(SendEventLog(SampleEvent()));
  EXPECT_FALSE(Engine().CurrentProfile.MAuthFailed);
  EXPECT_THAT(log_->Take(), ElementsAre(Erro(std::string(kFailedToGetProperResponse) + "401")));

  // Nothing waits for an event: a service that never answers is given up on.
  https::SetWaitLimitsForTesting(std::chrono::milliseconds(300), std::chrono::seconds(5));
  service_.SetScenario(R"({"events": {"gate": "never"}})");
  EXPECT_FALSE(SendEventLog(SampleEvent()));
  auto lines = log_->Take();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_THAT(lines[0], StartsWith(Erro(https::kEventPostingFailed)));
}

TEST_F(ServiceApiTest, EventGoesToTheGivenUrlWithTheGivenKey) {
  FetchEndpoints();
  Engine().accessToken.MaccessToken = ByteString::FromText("access-token");
  service_.SetScenario(R"({"routes": {"/other-events": {"status": 204}}})");
  // The given URL and key take the place of the events endpoint and the stored access token.
  EXPECT_TRUE(SendEventLog(SampleEvent(), service_.Url("/other-events"), ToSecureBytes("link-token")));
  JournalEntry wire = OnlyRequest();
  EXPECT_EQ(wire.path, "/other-events");
  EXPECT_EQ(wire.Header("X-Tindrasol-Api-Key"), "link-token");
  EXPECT_EQ(wire.body, R"({"events":[{"event_type":"provision_success","event_time":"2025-03-04T05:06:07Z",)"
                       R"("message":"done \u003cok\u003e","detail":"step 9"}]})");
}

// ---- headers on the wire, one row per request kind ----

TEST_F(ServiceApiTest, HeaderTableOnTheWire) {
  const std::string ua = GetUserAgent();
  struct Row {
    const char* kind;
    std::function<bool()> call;
    const char* method;
    const char* path;
    std::optional<std::string> apiKey;
    bool userAgent;
    std::optional<std::string> contentType;
    std::optional<std::string> contentLength;
  };
  auto withToken = [](const char* token) {
    Engine().accessToken.MaccessToken = ByteString::FromText(token);
  };
  // Made by the same encoder the client uses, so event bodies can be compared exactly.
  const std::string eventBody = ToJsonText(EventsArray{std::vector<ProvisioningEvent>{SampleEvent()}});
  const std::string eventLength = std::to_string(eventBody.size());
  const std::vector<Row> rows = {
      {"endpoint list", [] { return GetEndPointsFromServer(); }, "GET", "/config", std::nullopt, false, std::nullopt,
       std::nullopt},
      {"endpoint list of a refresh", [] { return GetEndPointsFromServerUpgrade(); }, "GET", "/config", std::nullopt,
       false, std::nullopt, std::nullopt},
      {"access token", [] { return DownloadAccessToken(); }, "POST", "/token", "link-token", true, std::nullopt, "0"},
      {"user information", [&] { withToken("access-token-1"); return DownloadUserInfo(); }, "GET", "/userinfo",
       "access-token-1", true, std::nullopt, std::nullopt},
      {"event with the in-memory token", [&] { withToken("access-token-1"); return SendEventLog(SampleEvent()); },
       "POST", "/events", "access-token-1", true, "application/json", eventLength},
      {"event with an empty key", [&] { withToken("access-token-1"); return SendEventLog(SampleEvent(), "", SecureBytes{}); },
       "POST", "/events", "", true, "application/json", eventLength},
      {"event without any token", [&] { Engine().accessToken = AccessTokenData{}; return SendEventLog(SampleEvent()); },
       "POST", "/events", "", true, "application/json", eventLength},
  };
  // Endpoints are fetched once. Each row then sets its own token before calling, so rows do not
  // depend on what the row before them left.
  ASSERT_TRUE(GetEndPointsFromServer());
  for (const Row& row : rows) {
    SCOPED_TRACE(row.kind);
    // The journal is cleared for each row, so OnlyRequest sees just that row's request.
    service_.ClearJournal();
    EXPECT_TRUE(row.call());
    JournalEntry wire = OnlyRequest();
    EXPECT_EQ(wire.method, row.method);
    EXPECT_EQ(wire.path, row.path);
    // nullopt means the header must be absent, while "" means it must be sent empty. The token
    // POST sends the link key with Content-Length "0" and no Content-Type.
    EXPECT_EQ(wire.Header("X-Tindrasol-Api-Key"), row.apiKey);
    EXPECT_EQ(wire.Header("User-Agent"), row.userAgent ? std::optional<std::string>(ua) : std::nullopt);
    EXPECT_EQ(wire.Header("Content-Type"), row.contentType);
    EXPECT_EQ(wire.Header("Content-Length"), row.contentLength);
    EXPECT_EQ(wire.Header("Expect"), std::nullopt);
    // No request kind may send an Expect or Authorization header.
    EXPECT_EQ(wire.Header("Authorization"), std::nullopt);
    if (row.contentType) {
      EXPECT_EQ(wire.body, eventBody);
    }
    // HeaderNames lists headers in the order they were sent. The three checked here must come in
    // the order API key, Content-Type, User-Agent, with absent ones left out.
    std::vector<std::string> ours;
    for (const auto& name : wire.HeaderNames()) {
      if (name == "X-Tindrasol-Api-Key" || name == "User-Agent" || name == "Content-Type") ours.push_back(name);
    }
    std::vector<std::string> expected;
    if (row.apiKey) expected.push_back("X-Tindrasol-Api-Key");
    if (row.contentType) expected.push_back("Content-Type");
    if (row.userAgent) expected.push_back("User-Agent");
    EXPECT_EQ(ours, expected);
  }
}

}  // namespace
}  // namespace palvine
