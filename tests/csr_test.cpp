// Key pairs and certificate requests, checked with the openssl command line.

#include "common/data/csr.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <regex>
#include <string>
#include <vector>

#include "common/utilities/base64.h"
#include "tests/support/command.h"
#include "tests/support/test_support.h"

namespace palvine {
namespace {

using test::CaptureFd;
using test::RunCommand;
using test::SplitLines;
using test::TempDir;
using Alg = CSRSignatureAlgorithm;

constexpr std::string_view kBase64Alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

CSRAttributes Attributes(Alg algorithm, std::string_view keyType, int size, CSRCurve curve) {
  CSRAttributes attributes;
  attributes.SignatureAlgorithm = algorithm;
  attributes.KeyType = keyType;
  attributes.KeySizeRSA = size;
  attributes.CurveEC = curve;
  return attributes;
}

std::string Str(const SecureBytes& bytes) { return std::string(AsText(bytes)); }

// Runs GenerateCSRData and returns the "[LEVEL]:message" log lines it wrote.
std::vector<std::string> Generate(const CSRAttributes& attributes, CSRData& data,
                                  const RandomSource& random = OpenSSLRandom) {
  CaptureFd err(STDERR_FILENO);
  data = GenerateCSRData(attributes, random);
  std::vector<std::string> lines;
  for (const auto& line : SplitLines(err.Finish())) {
    size_t at = line.find(" [");
    lines.push_back(at == std::string::npos ? line : line.substr(at + 1));
  }
  return lines;
}

bool Has(const std::vector<std::string>& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

std::string Openssl(std::vector<std::string> args, int wantStatus = 0) {
  args.insert(args.begin(), "openssl");
  auto run = RunCommand(args);
  EXPECT_EQ(run.status, wantStatus) << args[1] << ": " << run.output;
  return run.output;
}

bool Contains(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }

struct RequestCase {
  const char* name;
  CSRAttributes attributes;
  const char* signatureOid;  // as openssl names it
  const char* keyText;       // a line of `openssl req -text` describing the key
  const char* logLine;       // the key line of the log
};

void PrintTo(const RequestCase& c, std::ostream* out) { *out << c.name; }

class CertificateRequest : public ::testing::TestWithParam<RequestCase> {};

TEST_P(CertificateRequest, VerifiesAndHasTheExactShape) {
  const RequestCase& c = GetParam();
  CSRData data;
  auto lines = Generate(c.attributes, data);
  ASSERT_TRUE(data.ok);
  bool ec = c.attributes.KeyType == kKeyTypeEC;
  EXPECT_EQ(data.isEC, ec);
  EXPECT_TRUE(Has(lines, "[INFO]:" + std::string(kGeneratingCSRWith) + c.attributes.KeyType +
                             std::string(kSignatureAlgoIs) +
                             std::string(SignatureAlgorithmName(c.attributes.SignatureAlgorithm))));
  EXPECT_TRUE(Has(lines, std::string("[INFO]:") + c.logLine));
  for (const auto& line : lines) {
    EXPECT_FALSE(Contains(line, Str(data.password))) << "password in the log";
    EXPECT_EQ(line.rfind("[ERRO]", 0), std::string::npos) << line;
  }

  // The request text is the DER in base64 on one line.
  EXPECT_EQ(data.request.find_first_of("\r\n"), std::string::npos);
  SecureBytes decoded;
  ASSERT_TRUE(base64::DecodeStd(data.request, decoded));
  EXPECT_EQ(std::vector<uint8_t>(decoded.begin(), decoded.end()), data.requestDer);

  // Subject: exactly one RDN, commonName "TZP-Test" as a PrintableString.
  const std::string subject = std::string("\x30\x13\x31\x11\x30\x0f\x06\x03\x55\x04\x03\x13\x08", 13) + "TZP-Test";
  std::string der(data.requestDer.begin(), data.requestDer.end());
  EXPECT_TRUE(Contains(der, subject));

  TempDir dir;
  test::WriteFile(dir / "req.der", der);
  std::string verify = Openssl({"req", "-inform", "DER", "-in", dir / "req.der", "-verify", "-noout"});
  EXPECT_TRUE(Contains(verify, "verify OK")) << verify;

  std::string parsed = Openssl({"asn1parse", "-inform", "DER", "-in", dir / "req.der"});
  EXPECT_TRUE(std::regex_search(parsed, std::regex(R"(PRINTABLESTRING +:TZP-Test)"))) << parsed;
  EXPECT_TRUE(std::regex_search(parsed, std::regex(R"(l= *0 cons: cont \[ 0 \])"))) << parsed;  // empty attributes
  EXPECT_FALSE(Contains(parsed, "Extension Request")) << parsed;
  EXPECT_FALSE(Contains(parsed, "challengePassword")) << parsed;
  EXPECT_TRUE(std::regex_search(parsed, std::regex(std::string("OBJECT +:") + c.signatureOid + "\n")));

  std::string text = Openssl({"req", "-inform", "DER", "-in", dir / "req.der", "-text", "-noout"});
  EXPECT_TRUE(Contains(text, "Version: 1 (0x0)")) << text;
  EXPECT_TRUE(Contains(text, "Subject: CN = TZP-Test\n")) << text;
  EXPECT_TRUE(Contains(text, c.keyText)) << text;
  EXPECT_TRUE(Contains(text, std::string("Signature Algorithm: ") + c.signatureOid)) << text;
  if (!ec) {
    EXPECT_TRUE(Contains(text, "Exponent: 65537 (0x10001)")) << text;
  }

  // The stored key is the key whose public half the request carries.
  test::WriteFile(dir / "key.pem", AsText(data.privateKey));
  test::WriteFile(dir / "pass", Str(data.password) + "\n");
  std::string requestKey = Openssl({"req", "-inform", "DER", "-in", dir / "req.der", "-pubkey", "-noout"});
  std::string storedKey =
      ec ? Openssl({"pkey", "-in", dir / "key.pem", "-pubout"})
         : Openssl({"rsa", "-in", dir / "key.pem", "-passin", "file:" + (dir / "pass"), "-pubout"});
  EXPECT_TRUE(Contains(storedKey, requestKey)) << storedKey << requestKey;
}

INSTANTIATE_TEST_SUITE_P(
    AllAlgorithms, CertificateRequest,
    ::testing::Values(
        RequestCase{"rsa2048_sha256", Attributes(Alg::SHA256WithRSA, kKeyTypeRSA, 2048, CSRCurve::None),
                    "sha256WithRSAEncryption", "Public-Key: (2048 bit)", "Using rsaKeyLen : 2048"},
        RequestCase{"rsa3072_sha384", Attributes(Alg::SHA384WithRSA, kKeyTypeRSA, 3072, CSRCurve::None),
                    "sha384WithRSAEncryption", "Public-Key: (3072 bit)", "Using rsaKeyLen : 3072"},
        RequestCase{"rsa4096_sha512", Attributes(Alg::SHA512WithRSA, kKeyTypeRSA, 4096, CSRCurve::None),
                    "sha512WithRSAEncryption", "Public-Key: (4096 bit)", "Using rsaKeyLen : 4096"},
        RequestCase{"p256_sha256", Attributes(Alg::ECDSAWithSHA256, kKeyTypeEC, 0, CSRCurve::P256),
                    "ecdsa-with-SHA256", "NIST CURVE: P-256", "Using Curve P-256"},
        RequestCase{"p384_sha384", Attributes(Alg::ECDSAWithSHA384, kKeyTypeEC, 0, CSRCurve::P384),
                    "ecdsa-with-SHA384", "NIST CURVE: P-384", "Using Curve P-384"},
        RequestCase{"p521_sha512", Attributes(Alg::ECDSAWithSHA512, kKeyTypeEC, 0, CSRCurve::P521),
                    "ecdsa-with-SHA512", "NIST CURVE: P-521", "Using Curve P-521"},
        RequestCase{"p256_sha512", Attributes(Alg::ECDSAWithSHA512, kKeyTypeEC, 0, CSRCurve::P256),
                    "ecdsa-with-SHA512", "NIST CURVE: P-256", "Using Curve P-256"},
        // No signature algorithm: the key chooses it.
        RequestCase{"rsa2048_unset", Attributes(Alg::Unset, kKeyTypeRSA, 2048, CSRCurve::None),
                    "sha256WithRSAEncryption", "Public-Key: (2048 bit)", "Using rsaKeyLen : 2048"},
        RequestCase{"p256_unset", Attributes(Alg::Unset, kKeyTypeEC, 0, CSRCurve::P256), "ecdsa-with-SHA256",
                    "NIST CURVE: P-256", "Using Curve P-256"},
        RequestCase{"p384_unset", Attributes(Alg::Unset, kKeyTypeEC, 0, CSRCurve::P384), "ecdsa-with-SHA384",
                    "NIST CURVE: P-384", "Using Curve P-384"},
        RequestCase{"p521_unset", Attributes(Alg::Unset, kKeyTypeEC, 0, CSRCurve::P521), "ecdsa-with-SHA512",
                    "NIST CURVE: P-521", "Using Curve P-521"}),
    [](const ::testing::TestParamInfo<RequestCase>& info) { return std::string(info.param.name); });

TEST(CSR, RsaKeyIsAnRfc1423EncryptedPkcs1Block) {
  CSRData data;
  Generate(DefaultCSRAttributes(), data);
  ASSERT_TRUE(data.ok);
  std::string pem = Str(data.privateKey);
  auto lines = SplitLines(pem);
  ASSERT_GE(lines.size(), 6u);
  EXPECT_EQ(pem.back(), '\n');
  EXPECT_EQ(lines[0], "-----BEGIN RSA PRIVATE KEY-----");
  EXPECT_EQ(lines[1], "Proc-Type: 4,ENCRYPTED");
  std::smatch iv;
  ASSERT_TRUE(std::regex_match(lines[2], iv, std::regex("DEK-Info: AES-256-CBC,([0-9A-F]{32})"))) << lines[2];
  EXPECT_EQ(lines[3], "");
  EXPECT_EQ(lines.back(), "-----END RSA PRIVATE KEY-----");
  std::string body;
  for (size_t i = 4; i + 1 < lines.size(); ++i) {
    EXPECT_TRUE(i + 2 == lines.size() ? lines[i].size() <= 64 : lines[i].size() == 64) << lines[i];
    body += lines[i];
  }

  // Decrypt as RFC 1423 describes, without any PEM reader: key from MD5 over
  // password and the IV's first 8 bytes, AES-256-CBC, RFC 1423 padding.
  TempDir dir;
  SecureBytes cipherText;
  ASSERT_TRUE(base64::DecodeStd(body, cipherText));
  test::WriteFile(dir / "body.bin", AsText(cipherText));
  test::WriteFile(dir / "pass", Str(data.password) + "\n");
  Openssl({"enc", "-d", "-aes-256-cbc", "-md", "md5", "-S", iv[1].str().substr(0, 16), "-iv", iv[1].str(), "-pass",
           "file:" + (dir / "pass"), "-in", dir / "body.bin", "-out", dir / "key.der"});
  std::string parsed = Openssl({"asn1parse", "-inform", "DER", "-in", dir / "key.der"});
  auto parsedLines = SplitLines(parsed);
  ASSERT_EQ(parsedLines.size(), 10u) << parsed;  // SEQUENCE of the nine INTEGERs of RSAPrivateKey
  EXPECT_TRUE(Contains(parsedLines[1], "INTEGER           :00"));
  EXPECT_TRUE(Contains(parsedLines[3], "INTEGER           :010001"));
  for (size_t i = 1; i < parsedLines.size(); ++i) EXPECT_TRUE(Contains(parsedLines[i], "prim: INTEGER"));

  // Standard readers open it with the password, and only with it.
  test::WriteFile(dir / "key.pem", pem);
  test::WriteFile(dir / "req.der", std::string(data.requestDer.begin(), data.requestDer.end()));
  std::string fromKey = Openssl({"rsa", "-in", dir / "key.pem", "-passin", "file:" + (dir / "pass"), "-pubout"});
  std::string fromDer = Openssl({"rsa", "-inform", "DER", "-in", dir / "key.der", "-pubout"});
  std::string fromRequest = Openssl({"req", "-inform", "DER", "-in", dir / "req.der", "-pubkey", "-noout"});
  EXPECT_TRUE(Contains(fromKey, fromRequest));
  EXPECT_TRUE(Contains(fromDer, fromRequest));
  std::string wrong = Str(data.password);
  wrong[0] = wrong[0] == 'A' ? 'B' : 'A';
  test::WriteFile(dir / "wrong", wrong + "\n");
  auto run = RunCommand({"openssl", "rsa", "-in", dir / "key.pem", "-passin", "file:" + (dir / "wrong"), "-noout"});
  EXPECT_NE(run.status, 0) << run.output;
}

TEST(CSR, EcKeyIsAPlainSec1Block) {
  CSRData data;
  Generate(Attributes(Alg::ECDSAWithSHA384, kKeyTypeEC, 0, CSRCurve::P384), data);
  ASSERT_TRUE(data.ok);
  EXPECT_TRUE(data.isEC);
  std::string pem = Str(data.privateKey);
  auto lines = SplitLines(pem);
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines[0], "-----BEGIN EC PRIVATE KEY-----");
  EXPECT_EQ(lines.back(), "-----END EC PRIVATE KEY-----");
  EXPECT_FALSE(Contains(pem, "Proc-Type"));
  for (size_t i = 1; i + 1 < lines.size(); ++i) EXPECT_LE(lines[i].size(), 64u);

  TempDir dir;
  test::WriteFile(dir / "key.pem", pem);
  std::string parsed = Openssl({"asn1parse", "-in", dir / "key.pem"});
  EXPECT_TRUE(std::regex_search(parsed, std::regex(R"(d=1 .*INTEGER +:01\n)"))) << parsed;
  EXPECT_TRUE(std::regex_search(parsed, std::regex(R"(d=1 .*OCTET STRING)"))) << parsed;
  EXPECT_TRUE(std::regex_search(parsed, std::regex(R"(d=2 .*OBJECT +:secp384r1)"))) << parsed;
  EXPECT_TRUE(std::regex_search(parsed, std::regex(R"(d=2 .*BIT STRING)"))) << parsed;
}

TEST(CSR, PasswordIs32Base64CharactersWithoutPadding) {
  for (int i = 0; i < 50; ++i) {
    std::string error;
    std::string password = Str(GenerateRandomPassword(kCSRPasswordLength, error));
    EXPECT_TRUE(error.empty());
    ASSERT_EQ(password.size(), 32u);
    EXPECT_EQ(password.find_first_not_of(kBase64Alphabet), std::string::npos) << password;
  }
  // The first 32 characters of the encoding of 32 bytes.
  RandomSource counting = [](uint8_t* out, size_t size, std::string&) {
    for (size_t i = 0; i < size; ++i) out[i] = static_cast<uint8_t>(i);
    return true;
  };
  std::string error;
  EXPECT_EQ(Str(GenerateRandomPassword(32, error, counting)), "AAECAwQFBgcICQoLDA0ODxAREhMUFRYX");
}

TEST(CSR, RandomSourceFailureStopsBeforeTheKey) {
  RandomSource broken = [](uint8_t*, size_t, std::string& error) {
    error = "no entropy";
    return false;
  };
  CSRData data;
  auto lines = Generate(DefaultCSRAttributes(), data, broken);
  EXPECT_FALSE(data.ok);
  EXPECT_TRUE(data.password.empty());
  EXPECT_TRUE(data.privateKey.empty());
  EXPECT_TRUE(data.request.empty());
  EXPECT_TRUE(Has(lines, "[ERRO]:" + std::string(kCouldNotReadFromRand) + "no entropy"));
  EXPECT_TRUE(Has(lines, "[ERRO]:" + std::string(kCouldNotGenerateRandom) + "no entropy"));
  for (const auto& line : lines) EXPECT_FALSE(Contains(line, kGeneratingCSRWith)) << line;
}

TEST(CSR, FailuresLeaveNothingBehind) {
  struct FailCase {
    CSRAttributes attributes;
    std::string logged;  // prefix of the ERRO line
  };
  const FailCase cases[] = {
      {Attributes(Alg::SHA256WithRSA, kKeyTypeEC, 0, CSRCurve::P256),
       std::string(kCouldntCreateCSR) + std::string(kSignatureDoesNotMatchKey)},
      {Attributes(Alg::ECDSAWithSHA256, kKeyTypeRSA, 2048, CSRCurve::None),
       std::string(kCouldntCreateCSR) + std::string(kSignatureDoesNotMatchKey)},
      // A signature algorithm alone, as the walk used to leave it: an RSA key of no size.
      {Attributes(Alg::ECDSAWithSHA256, "", 0, CSRCurve::None), std::string(kCouldNotGenerateRSAKeypair)},
      {Attributes(Alg::ECDSAWithSHA256, kKeyTypeEC, 0, CSRCurve::None), std::string(kCouldNotGenerateECDSAKeypair)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.logged);
    CSRData data;
    auto lines = Generate(c.attributes, data);
    EXPECT_FALSE(data.ok);
    EXPECT_TRUE(data.password.empty());
    EXPECT_TRUE(data.privateKey.empty());
    EXPECT_TRUE(data.request.empty());
    EXPECT_TRUE(data.requestDer.empty());
    bool found = false;
    for (const auto& line : lines) found |= line.rfind("[ERRO]:" + c.logged, 0) == 0;
    EXPECT_TRUE(found);
  }
}

TEST(CSR, AttributesAnswerToVerifiedRequest) {
  // The RFC 7030 example answer, end to end.
  CSRAttributes attributes;
  setCSRAttributes("MEEGCSqGSIb3DQEJBzASBgcqhkjOPQIBMQcGBSuBBAAiMBYGCSqGSIb3DQEJDjEJBgcrBgEBAQEWBggqhkjOPQQDAw==",
                   attributes);
  CSRData data;
  Generate(attributes, data);
  ASSERT_TRUE(data.ok);
  EXPECT_TRUE(data.isEC);
  TempDir dir;
  test::WriteFile(dir / "req.der", std::string(data.requestDer.begin(), data.requestDer.end()));
  std::string text = Openssl({"req", "-inform", "DER", "-in", dir / "req.der", "-verify", "-text", "-noout"});
  EXPECT_TRUE(Contains(text, "NIST CURVE: P-384")) << text;
  EXPECT_TRUE(Contains(text, "Signature Algorithm: ecdsa-with-SHA384")) << text;
}

}  // namespace
}  // namespace palvine
