/*
 * Drives the download of network configurations against a local provisioning service whose answer
 * per route is set by a JSON scenario, and checks the engine state left behind.
 * DownloadNetworkConfig posts to the Passpoint, wireless and wired endpoints offered in
 * Engine().endPoints, the service journal records each request, and results land both in the
 * per-kind configs and in CurrentProfile. A wired config can also be derived from a Passpoint or
 * wireless answer flagged dual_wired_network. Each test starts from ClearWorkingState with a fresh
 * access token, and LogCapture collects the lines the downloads write.
 */
#include "common/data/network_config.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "common/data/engine_state.h"
#include "common/data/service_api.h"
#include "common/utilities/device_identity.h"
#include "tests/support/log_capture.h"
#include "tests/support/provisioning_service.h"

namespace palvine {
namespace {

using test::Erro;
using test::Info;
using test::LogCapture;
using test::ProvisioningService;
using test::ServiceTrust;
using testing::ElementsAre;
using testing::StartsWith;

// Picks out the seven fields a wired config shares with a Passpoint or wireless one, in
// WiredConfigData's field order, so a derived wired config can be compared whole.
WiredConfigData WiredFieldsOf(const auto& source) {
  return {source.MorganizationName, source.MauthMethod, source.MrecommendedIdentity, source.MuserName,
          source.MserverTrustCa,    source.MestEndpoint, source.MestToken};
}

class NetworkConfigTest : public testing::Test {
 protected:
  void SetUp() override {
    // The service must be up before anything else; StartError says why it is not.
    ASSERT_TRUE(service_.Running()) << service_.StartError();
    GetUserAgent();
    log_ = std::make_unique<LogCapture>();
    ClearWorkingState();
    // This token is sent as the API key header, as RequestShapeAndLogLines checks.
    Engine().accessToken.MaccessToken = ByteString::FromText("access-token-1");
  }
  // Cleared again so engine state does not carry over into later tests in the same process.
  void TearDown() override { ClearWorkingState(); }

  // The endpoint list offers exactly these configuration endpoints.
  void Offer(bool passpoint, bool wireless, bool wired) {
    EndPointsData& ep = Engine().endPoints;
    // An empty URL means that endpoint is not offered.
    ep.Mpasspoint = passpoint ? service_.Url("/passpoint") : "";
    ep.Mwireless = wireless ? service_.Url("/wireless") : "";
    ep.Mwired = wired ? service_.Url("/wired") : "";
  }

  // Routes in the order the service received them.
  std::vector<std::string> Routes() {
    std::vector<std::string> routes;
    for (const auto& entry : service_.Journal()) routes.push_back(entry.route);
    return routes;
  }

  ProvisioningService service_;
  // ServiceTrust is built from service_, so it must be declared after it: members are constructed
  // in declaration order.
  ServiceTrust trust_{service_};
  std::unique_ptr<LogCapture> log_;
};

// Passpoint answer with dual_wired_network false; its est_token "pp-token" identifies a wired
// config derived from it.
const char* kPasspointAnswer = R"({"json": {"organization_name": "Org P", "ssid": "P-SSID", "friendly_name": "P",
    "domain_name": "p.test", "realm": "p.test", "auth_method": "EAP-TLS", "recommended_identity": "p@p.test",
    "username": "pu", "server_trust_ca": "P-CA", "est_endpoint": "{base}/estp/", "est_token": "pp-token",
    "dual_wired_network": false}})";
// Wireless answer with dual_wired_network true and est_token "wl-token".
const char* kWirelessDualAnswer = R"({"json": {"organization_name": "Org W", "ssid": "W-SSID",
    "auth_method": "PEAP", "recommended_identity": "w@w.test", "username": "wu", "server_trust_ca": "W-CA",
    "est_endpoint": "{base}/estw/", "est_token": "wl-token", "dual_wired_network": true}})";

TEST_F(NetworkConfigTest, DownloadTable) {
  struct Row {
    const char* what;
    bool passpoint, wireless, wired;
    std::string scenario;
    bool result;
    std::vector<std::string> routes;
    bool marked;
  };
  // Routes not named in a scenario answer with a good configuration. A 500 moves on to the next
  // endpoint; a 401 also moves on but marks CurrentProfile.MAuthFailed; a refused wired download
  // makes the result false even after a good Passpoint; nothing offered is false.
  const std::vector<Row> rows = {
      {"Passpoint only", true, false, false, "{}", true, {"passpoint"}, false},
      {"Passpoint 500, then wireless good", true, true, false, R"({"passpoint": {"status": 500}})", true,
       {"passpoint", "wireless"}, false},
      {"Passpoint good, then wired refused", true, false, true, R"({"wired": {"status": 403}})", false,
       {"passpoint", "wired"}, false},
      {"Passpoint 401, then wireless good", true, true, false, R"({"passpoint": {"status": 401}})", true,
       {"passpoint", "wireless"}, true},
      {"wireless 401", false, true, false, R"({"wireless": {"status": 401}})", false, {"wireless"}, true},
      {"wired only", false, false, true, "{}", true, {"wired"}, false},
      {"no endpoints", false, false, false, "{}", false, {}, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    // Reset per row, since SetUp runs once for the whole table.
    ClearWorkingState();
    Engine().accessToken.MaccessToken = ByteString::FromText("access-token-1");
    Offer(row.passpoint, row.wireless, row.wired);
    service_.SetScenario(row.scenario);
    service_.ClearJournal();
    EXPECT_EQ(DownloadNetworkConfig(), row.result);
    EXPECT_EQ(Routes(), row.routes);
    EXPECT_EQ(Engine().CurrentProfile.MAuthFailed, row.marked);
    const EngineState& e = Engine();
    // CurrentProfile mirrors all three configs after every outcome, success or not.
    EXPECT_EQ(e.CurrentProfile.MpasspointProfile, e.passpointConfig);
    EXPECT_EQ(e.CurrentProfile.MwirelessProfile, e.wirelessConfig);
    EXPECT_EQ(e.CurrentProfile.MwiredProfile, e.wiredConfig);
    // A refused download leaves its copies empty (as the operation started).
    for (const auto& entry : service_.Journal()) {
      // A status other than 200 leaves that kind's est token empty.
      bool good = entry.status == 200;
      if (entry.route == "passpoint") { EXPECT_EQ(e.passpointConfig.MestToken.empty(), !good); }
      if (entry.route == "wireless") { EXPECT_EQ(e.wirelessConfig.MestToken.empty(), !good); }
      if (entry.route == "wired") { EXPECT_EQ(e.wiredConfig.MestToken.empty(), !good); }
    }
    // In rows without a wired endpoint, wiredConfig stays at its default.
    if (!row.wired) { EXPECT_EQ(e.wiredConfig, WiredConfigData{}); }
    // Drops this row's lines so the next row starts with none.
    log_->Take();
  }
}

TEST_F(NetworkConfigTest, RequestShapeAndLogLines) {
  Offer(false, true, false);
  EXPECT_TRUE(DownloadNetworkConfig());
  auto journal = service_.Journal();
  ASSERT_EQ(journal.size(), 1u);
  EXPECT_EQ(journal[0].method, "POST");
  // A POST with no body: length 0 and no content type.
  EXPECT_EQ(journal[0].Header("X-Tindrasol-Api-Key"), "access-token-1");
  EXPECT_EQ(journal[0].Header("User-Agent"), GetUserAgent());
  EXPECT_EQ(journal[0].Header("Content-Length"), "0");
  EXPECT_EQ(journal[0].Header("Content-Type"), std::nullopt);
  // TestWireless comes from the service's default wireless answer.
  EXPECT_EQ(Engine().wirelessConfig.Mssid, "TestWireless");
  auto lines = log_->Take();
  ASSERT_EQ(lines.size(), 1u);
  // A good download logs the response-size line and nothing else.
  EXPECT_THAT(lines[0], StartsWith(Info(kResponseSize)));

  service_.SetScenario(R"({"wireless": {"status": 500}})");
  EXPECT_FALSE(DownloadWirelesssConfig());
  // A 500 logs kFailedToAuthenticate followed by the status.
  EXPECT_THAT(log_->Take(), ElementsAre(Erro(std::string(kFailedToAuthenticate) + "500")));
  Engine().endPoints.Mwireless = "";
  EXPECT_FALSE(DownloadWirelesssConfig());
  // An empty endpoint URL is still posted and fails in the HTTPS layer with the error shown.
  EXPECT_THAT(log_->Take(), ElementsAre(Erro(std::string(https::kPostingFailed) + "unsupported protocol scheme \"\"")));
}

TEST_F(NetworkConfigTest, WirelessWithDualDerivesTheWiredConfiguration) {
  Offer(false, true, false);
  service_.SetScenario(std::string(R"({"wireless": )") + kWirelessDualAnswer + "}");
  // The single journal entry below shows the wired config came from the wireless answer, without a
  // wired request.
  EXPECT_TRUE(DownloadNetworkConfig());
  const EngineState& e = Engine();
  EXPECT_EQ(e.wiredConfig, WiredFieldsOf(e.wirelessConfig));
  EXPECT_EQ(e.wiredConfig.MestToken, "wl-token");
  EXPECT_EQ(e.CurrentProfile.MwiredProfile, e.wiredConfig);
  EXPECT_EQ(service_.Journal().size(), 1u);
}

TEST_F(NetworkConfigTest, DualOnlyOnWirelessStillDerivesFromPasspoint) {
  Offer(true, true, false);
  service_.SetScenario(std::string(R"({"passpoint": )") + kPasspointAnswer + R"(, "wireless": )" +
                       kWirelessDualAnswer + "}");
  EXPECT_TRUE(DownloadNetworkConfig());
  const EngineState& e = Engine();
  EXPECT_FALSE(e.passpointConfig.MdualWiredNetwork);
  EXPECT_TRUE(e.wirelessConfig.MdualWiredNetwork);
  // With a Passpoint answer present, the wired config is copied from Passpoint even though only
  // the wireless answer carried the dual flag.
  EXPECT_EQ(e.wiredConfig, WiredFieldsOf(e.passpointConfig));
  EXPECT_EQ(e.wiredConfig.MestToken, "pp-token");
  EXPECT_EQ(e.CurrentProfile.MwiredProfile, e.wiredConfig);
}

TEST_F(NetworkConfigTest, DerivationWithoutAnyWirelessEndpointChangesNothing) {
  Engine().wiredConfig.MestToken = "kept";
  // From a cleared state, with neither a Passpoint nor a wireless config, ComputeWiredConfig
  // returns false and leaves wiredConfig untouched, and the profile still mirrors it.
  EXPECT_FALSE(ComputeWiredConfig());
  EXPECT_EQ(Engine().wiredConfig.MestToken, "kept");
  EXPECT_EQ(Engine().CurrentProfile.MwiredProfile, Engine().wiredConfig);
}

TEST_F(NetworkConfigTest, DecodingCases) {
  struct Row {
    const char* what;
    std::string answer;
    bool result;
    std::vector<std::string> decodeLines;  // prefixes after the length line
    WirelessConfigData expected;
  };
  // The result is true only with a non-empty est_token, yet decoded fields are kept either way. A
  // string where dual_wired_network expects a boolean, or a body that is not an object, logs
  // kDecodeRetrying; if the retry fails too, kDecodeFailed is logged and the config stays empty.
  // Unknown keys, numbers and null elsewhere are ignored, and keys match in any letter case.
  const std::vector<Row> rows = {
      {"dual as the text \"true\"",
       R"({"json": {"ssid": "S", "est_endpoint": "https://e/", "est_token": "t", "dual_wired_network": "true"}})",
       true, {Info(kDecodeRetrying)}, {"", "S", "", "", "", "", "https://e/", "t", false}},
      {"missing est_token", R"({"json": {"organization_name": "O", "ssid": "S", "dual_wired_network": true}})",
       false, {}, {"O", "S", "", "", "", "", "", "", true}},
      {"no server_trust_ca, empty est_token, a number elsewhere",
       R"({"json": {"ssid": "S", "est_token": "", "vlan": 12, "server_trust_ca": null}})", false, {},
       {"", "S", "", "", "", "", "", "", false}},
      {"letter case differing", R"({"json": {"SSID": "S", "Est_Token": "t"}})", true, {},
       {"", "S", "", "", "", "", "", "t", false}},
      {"not an object", R"({"json": ["est_token", "t"]})", false, {Info(kDecodeRetrying), Erro(kDecodeFailed)},
       {}},
      {"not JSON", R"({"body": "est_token=t"})", false, {Info(kDecodeRetrying), Erro(kDecodeFailed)}, {}},
  };
  Offer(false, true, false);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    service_.SetScenario("{\"wireless\": " + row.answer + "}");
    EXPECT_EQ(DownloadWirelesssConfig(), row.result);
    EXPECT_EQ(Engine().wirelessConfig, row.expected);
    EXPECT_EQ(Engine().CurrentProfile.MwirelessProfile, row.expected);
    auto lines = log_->Take();
    // The first captured line is always the response-size line, so decode lines start at index 1.
    ASSERT_EQ(lines.size(), 1 + row.decodeLines.size()) << testing::PrintToString(lines);
    for (size_t i = 0; i < row.decodeLines.size(); ++i) EXPECT_THAT(lines[i + 1], StartsWith(row.decodeLines[i]));
  }
}

TEST_F(NetworkConfigTest, PasspointAndWiredDecodersTakeTheirOwnKeys) {
  PasspointConfigData passpoint;
  // A number for domain_name leaves that field empty without failing the decode.
  jsonBytesToPasspointConfigData(ToSecureBytes(R"({"friendly_name": "F", "realm": "r", "domain_name": 5,
      "est_token": "t", "dual_wired_network": true})"), passpoint);
  EXPECT_EQ(passpoint.MfriendlyName, "F");
  EXPECT_EQ(passpoint.Mrealm, "r");
  EXPECT_EQ(passpoint.MdomainName, "");
  EXPECT_EQ(passpoint.MestToken, "t");
  EXPECT_TRUE(passpoint.MdualWiredNetwork);

  WiredConfigData wired;
  // "null" decodes to the default wired config.
  jsonBytesToWiredConfigData(ToSecureBytes("null"), wired);
  EXPECT_EQ(wired, WiredConfigData{});
  // Keys outside WiredConfigData, such as ssid, are ignored.
  jsonBytesToWiredConfigData(ToSecureBytes(R"({"auth_method": "EAP-TLS", "est_token": "w", "ssid": "x"})"), wired);
  EXPECT_EQ(wired, (WiredConfigData{"", "EAP-TLS", "", "", "", "", "w"}));
}

}  // namespace
}  // namespace palvine
