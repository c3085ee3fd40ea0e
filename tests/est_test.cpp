#include "common/data/est.h"

#include <openssl/evp.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "common/data/csr_attributes.h"
#include "common/data/engine_state.h"
#include "common/data/service_api.h"
#include "common/utilities/base64.h"
#include "common/utilities/device_identity.h"
#include "tests/support/log_capture.h"
#include "tests/support/provisioning_service.h"
#include "tests/support/test_support.h"

namespace palvine {
namespace {

using test::Erro;
using test::Info;
using test::JournalEntry;
using test::LogCapture;
using test::ProvisioningService;
using test::ReadFile;
using test::ServiceTrust;
using testing::Contains;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::Not;
using testing::StartsWith;

std::string Sha256Base64(std::string_view text) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  EVP_Digest(text.data(), text.size(), digest, &size, EVP_sha256(), nullptr);
  return base64::EncodeStd(digest, size);
}

Time At(std::string_view rfc3339) {
  Time t;
  EXPECT_TRUE(ParseRfc3339(rfc3339, t)) << rfc3339;
  return t;
}

class EstTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(service_.Running()) << service_.StartError();
    GetUserAgent();
    log_ = std::make_unique<LogCapture>();
    ClearWorkingState();
    Engine().endPoints.Mest = service_.Url("/est/");
    Engine().wirelessConfig.MestEndpoint = service_.Url("/est/");
    Engine().wirelessConfig.MestToken = "est-token-1";
  }
  void TearDown() override { ClearWorkingState(); }

  std::string Pem(std::string_view name) { return ReadFile(service_.CertificateFile(name)); }

  // The requests of the last call, by route.
  std::vector<std::string> Routes() {
    std::vector<std::string> routes;
    for (const auto& entry : service_.Journal()) routes.push_back(entry.route);
    return routes;
  }
  std::optional<JournalEntry> Enrollment() {
    for (const auto& entry : service_.Journal()) {
      if (entry.path.ends_with("simpleenroll")) return entry;
    }
    return std::nullopt;
  }

  ProvisioningService service_;
  ServiceTrust trust_{service_};
  std::unique_ptr<LogCapture> log_;
};

// ---- CA certificates ----

TEST_F(EstTest, CABundleKeepsTheAnswersOrderAndItsThumbprint) {
  const std::string orderA = Pem("ca") + Pem("issuing") + Pem("other");
  const std::string orderB = Pem("other") + Pem("ca") + Pem("issuing");
  service_.SetScenario(R"({"cacerts": {"est": {"pkcs7": ["ca", "issuing", "other"]}}})");
  Engine().CurrentProfile.MAuthFailed = true;
  ASSERT_TRUE(DownloadAndSaveCertificates());
  const PalvineProfile& p = Engine().CurrentProfile;
  EXPECT_EQ(p.MCACertPublicPEM.text(), orderA);
  EXPECT_EQ(p.MCACertThumbprint, Sha256Base64(orderA));
  EXPECT_EQ(p.MCACertThumbprint.size(), 44u);
  EXPECT_TRUE(p.MAuthFailed);  // only an enrollment clears the mark
  auto lines = log_->Take();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_THAT(lines[0], StartsWith(Info(kResponseSize)));
  EXPECT_EQ(lines[1], Info(std::string(kCACertificateThumbprint) + Sha256Base64(orderA)));
  auto journal = service_.Journal();
  ASSERT_EQ(journal.size(), 1u);
  EXPECT_EQ(journal[0].method, "GET");
  EXPECT_EQ(journal[0].path, "/est/cacerts");
  EXPECT_EQ(journal[0].Header("User-Agent"), GetUserAgent());
  EXPECT_EQ(journal[0].Header("X-Tindrasol-Api-Key"), std::nullopt);
  EXPECT_EQ(journal[0].Header("Authorization"), std::nullopt);

  service_.SetScenario(R"({"cacerts": {"est": {"pkcs7": ["other", "ca", "issuing"]}}})");
  ASSERT_TRUE(DownloadAndSaveCertificates());
  EXPECT_EQ(p.MCACertPublicPEM.text(), orderB);
  EXPECT_EQ(p.MCACertThumbprint, Sha256Base64(orderB));
  EXPECT_NE(Sha256Base64(orderA), Sha256Base64(orderB));
}

TEST_F(EstTest, CAAnswerEncodings) {
  struct Row {
    const char* what;
    std::string est;
    bool result;
    std::string bundle;
    std::string errorLine;  // prefix
  };
  const std::vector<Row> rows = {
      {"one line", R"({"pkcs7": ["ca", "issuing"]})", true, Pem("ca") + Pem("issuing"), ""},
      {"76 columns with CR LF", R"({"pkcs7": ["ca", "issuing"], "encoding": "base64_lines"})", true,
       Pem("ca") + Pem("issuing"), ""},
      {"64 columns with LF", R"({"pkcs7": ["ca", "issuing"], "encoding": "base64_lines", "line_length": 64,
         "line_end": "\n"})", true, Pem("ca") + Pem("issuing"), ""},
      {"empty certificate set", R"({"pkcs7": []})", true, "", ""},
      {"raw DER", R"({"pkcs7": ["ca"], "encoding": "der"})", false, "",
       Erro(std::string(kCouldNotParseCACertificates) + std::string(base64::kIllegalData))},
      {"base64 of something else", R"({"der_hex": "3000"})", false, "", Erro(kCouldNotParseCACertificates)},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    ClearWorkingState();
    Engine().endPoints.Mest = service_.Url("/est/");
    service_.SetScenario(R"({"cacerts": {"est": )" + row.est + "}}");
    EXPECT_EQ(DownloadAndSaveCertificates(), row.result);
    const PalvineProfile& p = Engine().CurrentProfile;
    auto lines = log_->Take();
    if (row.result) {
      EXPECT_EQ(p.MCACertPublicPEM.text(), row.bundle);
      EXPECT_TRUE(p.MCACertPublicPEM.isSet);
      EXPECT_EQ(p.MCACertThumbprint, Sha256Base64(row.bundle));
    } else {
      EXPECT_FALSE(p.MCACertPublicPEM.isSet);
      EXPECT_EQ(p.MCACertThumbprint, "");
      ASSERT_EQ(lines.size(), 2u) << testing::PrintToString(lines);
      EXPECT_THAT(lines[1], StartsWith(row.errorLine));
    }
  }
  EXPECT_EQ(Sha256Base64(""), "47DEQpj8HBSa+/TImW+5JCeuQeRkm5NMpJWZG3hSuFU=");
}

TEST_F(EstTest, CARefusalsAndThe401Mark) {
  for (int status : {500, 401}) {
    SCOPED_TRACE(status);
    service_.SetScenario(R"({"cacerts": {"status": )" + std::to_string(status) + "}}");
    EXPECT_FALSE(DownloadAndSaveCertificates());
    EXPECT_EQ(Engine().CurrentProfile.MAuthFailed, status == 401);
    EXPECT_THAT(log_->Take(), ElementsAre(Erro(std::string(kFailedToAuthenticate) + std::to_string(status))));
  }
}

// ---- enrollment ----

TEST_F(EstTest, EnrollmentStoresTheIssuedCertificateKeyAndPassword) {
  service_.SetScenario(R"({"simpleenroll": {"est": {"enroll": {"chain": ["leaf"],
                           "not_after": "2029-01-02T03:04:05Z", "bearer": "est-token-1"}}}})");
  Engine().CurrentProfile.MAuthFailed = true;
  Time before = Time::NowUtc();
  ASSERT_TRUE(DownloadCertificateUsingEST());
  EXPECT_EQ(Routes(), (std::vector<std::string>{"csrattrs", "simpleenroll"}));

  auto enrollment = Enrollment();
  ASSERT_TRUE(enrollment);
  const nlohmann::json& est = enrollment->raw["est"];
  ASSERT_TRUE(est["csr_valid"].get<bool>());
  EXPECT_EQ(est["key"], "EC secp256r1");  // what the default csrattrs answer asks for
  EXPECT_EQ(est["subject"], "CN=TZP-Test");

  const PalvineProfile& p = Engine().CurrentProfile;
  EXPECT_EQ(p.McertPublicPEM.text(), est["issued_pem"].get<std::string>());
  EXPECT_EQ(p.McertThumbprint, Sha256Base64(p.McertPublicPEM.text()));
  EXPECT_TRUE(p.MexpiresOn.SameInstant(At("2029-01-02T03:04:05Z")));
  EXPECT_EQ(p.MexpiresOn.offsetSeconds, 0);
  EXPECT_FALSE(p.MupdatedOn.Before(Time{before.unixSeconds, 0, 0}));
  EXPECT_EQ(p.MupdatedOn.offsetSeconds, 0);
  EXPECT_THAT(std::string(p.McertPrivatePEM.text()), StartsWith("-----BEGIN EC PRIVATE KEY-----\n"));
  EXPECT_TRUE(p.McertIsEC);
  EXPECT_EQ(p.McertPassword.size(), 32u);
  EXPECT_EQ(p.McertPassword.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/"),
            std::string::npos);
  EXPECT_FALSE(p.MAuthFailed);

  auto lines = log_->Take();
  EXPECT_THAT(lines, Contains(Info(std::string(kDeviceCertificateThumbprint) + p.McertThumbprint)));
  for (const auto& line : lines) {
    EXPECT_THAT(line, Not(HasSubstr(p.McertPassword)));
    EXPECT_THAT(line, Not(HasSubstr("est-token-1")));
  }
}

TEST_F(EstTest, EnrollmentRequestOnTheWire) {
  ASSERT_TRUE(DownloadCertificateUsingEST());
  auto enrollment = Enrollment();
  ASSERT_TRUE(enrollment);
  const JournalEntry& wire = *enrollment;
  EXPECT_EQ(wire.method, "POST");
  EXPECT_EQ(wire.path, "/est/simpleenroll");
  EXPECT_EQ(wire.Header("Authorization"), "Bearer est-token-1");
  EXPECT_EQ(wire.Header("Content-Type"), "application/pkcs10");
  EXPECT_EQ(wire.Header("User-Agent"), GetUserAgent());
  EXPECT_EQ(wire.Header("Content-Length"), std::to_string(wire.body.size()));
  EXPECT_EQ(wire.Header("X-Tindrasol-Api-Key"), std::nullopt);
  EXPECT_EQ(wire.Header("Content-Transfer-Encoding"), std::nullopt);
  EXPECT_EQ(wire.Header("Expect"), std::nullopt);
  std::vector<std::string> ours;
  for (const auto& name : wire.HeaderNames()) {
    if (name == "Authorization" || name == "Content-Type" || name == "User-Agent") ours.push_back(name);
  }
  EXPECT_EQ(ours, (std::vector<std::string>{"Authorization", "Content-Type", "User-Agent"}));
  // One line of padded standard base64 over the DER request.
  EXPECT_EQ(wire.body.find_first_of("\r\n "), std::string::npos);
  SecureBytes der;
  EXPECT_TRUE(base64::DecodeStd(wire.body, der));
  EXPECT_EQ(der.empty() ? 0 : der[0], 0x30);
  EXPECT_TRUE(wire.raw["est"]["csr_valid"].get<bool>());

  auto csrattrs = service_.Journal()[0];
  EXPECT_EQ(csrattrs.path, "/est/csrattrs");
  EXPECT_EQ(csrattrs.method, "GET");
  EXPECT_EQ(csrattrs.Header("User-Agent"), GetUserAgent());
  EXPECT_EQ(csrattrs.Header("Authorization"), std::nullopt);
  EXPECT_EQ(csrattrs.Header("X-Tindrasol-Api-Key"), std::nullopt);
}

TEST_F(EstTest, EndpointPrecedenceAndUrlJoining) {
  // No "/" is put between an endpoint and the operation name.
  service_.SetScenario(R"({"routes": {
      "/wdsimpleenroll": {"est": {"enroll": {"chain": ["leaf"]}}},
      "/pp/simpleenroll": {"est": {"enroll": {"chain": ["leaf"]}}},
      "/wl/simpleenroll": {"est": {"enroll": {"chain": ["leaf"]}}},
      "/estcsrattrs": {"status": 204}}})");
  Engine().endPoints.Mest = service_.Url("/est");
  struct Row {
    const char* what;
    bool wired, passpoint;
    std::string path;
    std::string bearer;
  };
  const std::vector<Row> rows = {
      {"wired, Passpoint and wireless", true, true, "/wdsimpleenroll", "Bearer wd-token"},
      {"Passpoint and wireless", false, true, "/pp/simpleenroll", "Bearer pp-token"},
      {"wireless only", false, false, "/wl/simpleenroll", "Bearer wl-token"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    EngineState& e = Engine();
    e.wiredConfig = {};
    e.passpointConfig = {};
    if (row.wired) {
      e.wiredConfig.MestEndpoint = service_.Url("/wd");
      e.wiredConfig.MestToken = "wd-token";
    }
    if (row.passpoint) {
      e.passpointConfig.MestEndpoint = service_.Url("/pp/");
      e.passpointConfig.MestToken = "pp-token";
    }
    e.wirelessConfig.MestEndpoint = service_.Url("/wl/");
    e.wirelessConfig.MestToken = "wl-token";
    service_.ClearJournal();
    EXPECT_TRUE(DownloadCertificateUsingEST());
    auto journal = service_.Journal();
    ASSERT_EQ(journal.size(), 2u);
    EXPECT_EQ(journal[0].path, "/estcsrattrs");
    EXPECT_EQ(journal[1].path, row.path);
    EXPECT_EQ(journal[1].Header("Authorization"), row.bearer);
  }

  // No configuration names an EST server: the bare operation name is no URL.
  Engine().wirelessConfig = {};
  Engine().passpointConfig = {};
  Engine().wiredConfig = {};
  service_.ClearJournal();
  log_->Take();
  EXPECT_FALSE(DownloadCertificateUsingEST());
  EXPECT_THAT(Routes(), ElementsAre("/estcsrattrs"));
  auto lines = log_->Take();
  ASSERT_FALSE(lines.empty());
  EXPECT_THAT(lines.back(), StartsWith(Erro(https::kPostingFailed)));
}

TEST_F(EstTest, ChainInEitherOrderGivesTheLeafsExpiry) {
  struct Row {
    const char* what;
    std::string chain;
    std::string encoding;
    bool leafFirst;
  };
  const std::vector<Row> rows = {
      {"leaf last", R"(["issuing", "leaf"])", "base64", false},
      {"leaf first", R"(["leaf", "issuing"])", "base64", true},
      {"leaf first, 76 columns with CR LF", R"(["leaf", "ca"])", "base64_lines", true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    service_.SetScenario(R"({"simpleenroll": {"est": {"encoding": ")" + row.encoding +
                         R"(", "enroll": {"chain": )" + row.chain +
                         R"(, "signer": "issuing", "not_after": "2028-07-08T09:10:11Z"}}}})");
    service_.ClearJournal();
    ASSERT_TRUE(DownloadCertificateUsingEST());
    const PalvineProfile& p = Engine().CurrentProfile;
    EXPECT_TRUE(p.MexpiresOn.SameInstant(At("2028-07-08T09:10:11Z")));
    std::string leaf = Enrollment()->raw["est"]["issued_pem"].get<std::string>();
    std::string other = Pem(row.chain.find("\"ca\"") != std::string::npos ? "ca" : "issuing");
    EXPECT_EQ(p.McertPublicPEM.text(), row.leafFirst ? leaf + other : other + leaf);
    EXPECT_EQ(p.McertThumbprint, Sha256Base64(p.McertPublicPEM.text()));
  }
}

TEST_F(EstTest, FailedEnrollmentLeavesThePreviousValues) {
  PalvineProfile& p = Engine().CurrentProfile;
  p.McertPublicPEM = ByteString::FromText("old certificate");
  p.McertPrivatePEM = ByteString::FromText("old key");
  p.McertPassword = "old password";
  p.McertThumbprint = "old thumbprint";
  p.MexpiresOn = At("2026-01-01T00:00:00Z");
  const PalvineProfile before = p;
  struct Row {
    const char* what;
    std::string answer;
    std::string line;  // prefix of the last log line
  };
  const std::vector<Row> rows = {
      {"500", R"({"status": 500})", Erro(std::string(kFailedToAuthenticate) + "500")},
      {"202 deferred", R"({"status": 202, "headers": {"Retry-After": "60"}})",
       Erro(std::string(kFailedToAuthenticate) + "202")},
      {"no certificate", R"({"est": {"enroll": {"chain": []}}})",
       Erro(std::string(kCouldNotParseCertificateData) + std::string(kNoCertificate))},
      {"only the CA", R"({"est": {"enroll": {"chain": ["ca"]}}})",
       Erro(std::string(kCouldNotParseCertificateData) + std::string(kNoCertificateForGeneratedKey))},
      {"raw DER", R"({"est": {"enroll": {"chain": ["leaf"]}, "encoding": "der"}})",
       Erro(std::string(kCouldNotParseCertificateData) + std::string(base64::kIllegalData))},
      {"short body", R"({"est": {"enroll": {"chain": ["leaf"]}}, "content_length": 4000, "close_after": 20})",
       Erro(https::kReadFailed)},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    service_.SetScenario(R"({"simpleenroll": )" + row.answer + "}");
    EXPECT_FALSE(DownloadCertificateUsingEST());
    EXPECT_EQ(Engine().CurrentProfile, before);
    auto lines = log_->Take();
    ASSERT_FALSE(lines.empty());
    EXPECT_THAT(lines.back(), StartsWith(row.line));
  }
}

TEST_F(EstTest, AuthFailedLifecycle) {
  PalvineProfile& p = Engine().CurrentProfile;
  // A 401 from csrattrs does not mark; the enrollment goes on with the defaults.
  service_.SetScenario(R"({"csrattrs": {"status": 401}, "simpleenroll": {"status": 500}})");
  EXPECT_FALSE(DownloadCertificateUsingEST());
  EXPECT_FALSE(p.MAuthFailed);
  EXPECT_EQ(Routes(), (std::vector<std::string>{"csrattrs", "simpleenroll"}));

  service_.SetScenario(R"({"simpleenroll": {"est": {"enroll": {"bearer": "another-token"}}}})");
  EXPECT_FALSE(DownloadCertificateUsingEST());
  EXPECT_TRUE(p.MAuthFailed);

  ASSERT_TRUE(DownloadAndSaveCertificates());  // a good cacerts leaves the mark
  EXPECT_TRUE(p.MAuthFailed);

  service_.SetScenario("{}");
  ASSERT_TRUE(DownloadCertificateUsingEST());
  EXPECT_FALSE(p.MAuthFailed);
}

TEST_F(EstTest, CSRThatCannotBeGeneratedSendsNoRequest) {
  // An EC P-256 key asked to be signed with SHA-256 with RSA.
  service_.SetScenario(R"({"csrattrs": {"est": {"asn1": ["seq", ["seq", ["oid", "1.2.840.10045.2.1"],
                           ["set", ["oid", "1.2.840.10045.3.1.7"]]], ["oid", "1.2.840.113549.1.1.11"]]}}})");
  Engine().CurrentProfile.MAuthFailed = true;
  EXPECT_FALSE(DownloadCertificateUsingEST());
  EXPECT_EQ(Routes(), (std::vector<std::string>{"csrattrs"}));
  EXPECT_TRUE(Engine().CurrentProfile.MAuthFailed);
  auto lines = log_->Take();
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back(), Erro(kCouldNotGenerateCSR));
}

// ---- CSR attributes ----

TEST_F(EstTest, CSRAttributesChooseTheKeyOfTheEnrolledRequest) {
  struct Row {
    const char* what;
    std::string answer;
    std::string key;   // as the service reads the request's key
    std::string hash;  // the request's signature hash
    std::vector<std::string> lines;  // prefixes, in order, among the log lines
  };
  const std::vector<Row> rows = {
      {"204", R"({"status": 204})", "RSA 2048", "sha256",
       {Erro(std::string(kFailedToAuthenticate) + "204"), Erro(kCouldntFetchCSRAttributes)}},
      {"bad base64", R"({"body": "MAA*"})", "RSA 2048", "sha256", {Erro(base64::kIllegalData)}},
      {"RFC 7030 example (EC P-384)",
       R"({"est": {"encoding": "base64_lines", "line_length": 64, "line_end": "\n",
          "asn1": ["seq", ["oid", "1.2.840.113549.1.9.7"],
                   ["seq", ["oid", "1.2.840.10045.2.1"], ["set", ["oid", "1.3.132.0.34"]]],
                   ["seq", ["oid", "1.2.840.113549.1.9.14"], ["set", ["oid", "1.3.6.1.1.1.1.22"]]],
                   ["oid", "1.2.840.10045.4.3.3"]]}})",
       "EC secp384r1", "sha384", {Info(kResponseBodyForCsrattr), Info("Recommended KeyType is : EC")}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    service_.SetScenario(R"({"csrattrs": )" + row.answer + "}");
    service_.ClearJournal();
    ASSERT_TRUE(DownloadCertificateUsingEST());
    auto enrollment = Enrollment();
    ASSERT_TRUE(enrollment);
    EXPECT_EQ(enrollment->raw["est"]["key"], row.key);
    EXPECT_EQ(enrollment->raw["est"]["signature_hash"], row.hash);
    EXPECT_EQ(Engine().CurrentProfile.McertIsEC, row.key.starts_with("EC"));
    auto lines = log_->Take();
    size_t at = 0;
    for (const std::string& wanted : row.lines) {
      while (at < lines.size() && !lines[at].starts_with(wanted)) ++at;
      EXPECT_LT(at, lines.size()) << "missing " << wanted << " in " << testing::PrintToString(lines);
    }
  }
  EXPECT_EQ(Engine().csrAttributes.CurveEC, CSRCurve::P384);
}

TEST_F(EstTest, CSRAttributesFetch) {
  std::string body;
  ASSERT_TRUE(GetCSRAttributes(body));
  EXPECT_FALSE(body.empty());
  auto lines = log_->Take();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_THAT(lines[0], StartsWith(Info(kResponseSize)));
  EXPECT_EQ(lines[1], Info(std::string(kResponseBodyForCsrattr) + body));

  service_.SetScenario(R"({"csrattrs": {"body": "MAA=", "content_length": 100, "close_after": 2}})");
  test::CaptureFd out(1);
  EXPECT_FALSE(GetCSRAttributes(body));
  EXPECT_EQ(out.Finish(), std::string(kErrorReadingBody) + "\n");
  lines = log_->Take();
  ASSERT_EQ(lines.size(), 1u);  // the length line only
  EXPECT_THAT(lines[0], StartsWith(Info(kResponseSize)));
}

// A service's CSR attributes answer reaches the log bounded and escaped: an
// answer of many unknown elements does not flood it, and one with a line
// break and a terminal escape cannot forge a line.
TEST_F(EstTest, CSRAttributesAnswersCannotFloodOrForgeTheLog) {
  std::string zeros(4 << 20, '\0');
  nlohmann::json flood = {{"csrattrs", {{"body", base64::EncodeStd(zeros)}}}};
  service_.SetScenario(flood.dump());
  auto before = ReadFile(log_->path()).size();
  std::string body;
  ASSERT_TRUE(GetCSRAttributes(body));
  CSRAttributes attributes;
  setCSRAttributes(body, attributes);
  EXPECT_EQ(attributes, DefaultCSRAttributes());
  std::string added = ReadFile(log_->path()).substr(before);
  EXPECT_LT(added.size(), 100u * 1024) << "log grew by " << added.size();
  auto lines = log_->Take();
  EXPECT_EQ(std::count(lines.begin(), lines.end(), Info(std::string(kUnknownAsn1Tag) + "0")),
            static_cast<long>(kMaxCSRAttributesLogLines));
  EXPECT_EQ(lines.back(), Info(std::string(kCSRAttributesLinesNotLogged) + std::to_string((2 << 20) - kMaxCSRAttributesLogLines)));

  nlohmann::json forged = {{"csrattrs", {{"body", "MAA=\n2024/01/01 00:00:00.000000 est.cpp:1: [ERRO]:forged\x1b[2J"}}}};
  service_.SetScenario(forged.dump());
  before = ReadFile(log_->path()).size();
  ASSERT_TRUE(GetCSRAttributes(body));
  added = ReadFile(log_->path()).substr(before);
  EXPECT_EQ(added.find("\n2024/01/01"), std::string::npos) << added;
  EXPECT_EQ(added.find('\x1b'), std::string::npos) << added;
  EXPECT_THAT(log_->Take(),
              Contains(Info(std::string(kResponseBodyForCsrattr) +
                            "MAA=\\n2024/01/01 00:00:00.000000 est.cpp:1: [ERRO]:forged\\x1b[2J")));
}

// ---- answer processing without the network ----

TEST(CertsOnlyAnswer, IndefiniteLengthBerIsRead) {
  // An empty certs-only SignedData with indefinite lengths throughout.
  const std::string ber = std::string("\x30\x80\x06\x09\x2a\x86\x48\x86\xf7\x0d\x01\x07\x02\xa0\x80\x30\x80"
                                      "\x02\x01\x01\x31\x00\x30\x0b\x06\x09\x2a\x86\x48\x86\xf7\x0d\x01\x07\x01"
                                      "\x31\x00\x00\x00\x00\x00\x00\x00",
                                      43);
  CertificateBundle bundle;
  std::string error;
  ASSERT_TRUE(ProcessCACertificateData(base64::EncodeStd(ber), bundle, error)) << error;
  EXPECT_TRUE(bundle.pem.empty());
  EXPECT_EQ(Thumbprint(bundle.digest), "47DEQpj8HBSa+/TImW+5JCeuQeRkm5NMpJWZG3hSuFU=");

  EXPECT_FALSE(ProcessUserCertificateData(base64::EncodeStd(ber), nullptr, bundle, error));
  EXPECT_EQ(error, kNoCertificate);
}

TEST(CertsOnlyAnswer, OtherMessagesFail) {
  // A PKCS#7 "data" message is no certificate set.
  const std::string data = std::string("\x30\x0f\x06\x09\x2a\x86\x48\x86\xf7\x0d\x01\x07\x01\xa0\x02\x04\x00", 17);
  CertificateBundle bundle;
  std::string error;
  EXPECT_FALSE(ProcessCACertificateData(base64::EncodeStd(data), bundle, error));
  EXPECT_EQ(error, kNotSignedData);
  EXPECT_FALSE(ProcessCACertificateData("AAAA", bundle, error));
  EXPECT_FALSE(error.empty());
  EXPECT_FALSE(ProcessCACertificateData("MAA", bundle, error));  // padding missing
  EXPECT_THAT(error, StartsWith(std::string(base64::kIllegalData)));
}

}  // namespace
}  // namespace palvine
