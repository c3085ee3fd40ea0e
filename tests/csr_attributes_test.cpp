// The csrattrs answer: base64, the DER walk and the defaults. DER bodies are
// built with `openssl asn1parse -genconf` so they come from a real encoder.

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <utility>
#include <vector>

#include "common/data/csr_attributes.h"
#include "common/utilities/base64.h"
#include "tests/support/command.h"
#include "tests/support/log_capture.h"
#include "tests/support/test_support.h"

namespace palvine {
namespace {

using test::CaptureFd;
using test::Erro;
using test::Info;
using test::RunCommand;
using test::TempDir;

// RFC 7030, section 4.5.2.
constexpr char kRfc7030Example[] =
    "MEEGCSqGSIb3DQEJBzASBgcqhkjOPQIBMQcGBSuBBAAiMBYGCSqGSIb3DQEJDjEJBgcrBgEBAQEWBggqhkjOPQQDAw==";

// The same structure as kRfc7030Example in genconf form. The first test checks that Body rebuilds
// the example from this text, which confirms the openssl-based Der helper before the other cases
// rely on it.
constexpr char kRfc7030Conf[] = R"(asn1=SEQUENCE:top
[top]
a=OID:1.2.840.113549.1.9.7
b=SEQUENCE:ec
c=SEQUENCE:ext
d=OID:1.2.840.10045.4.3.3
[ec]
a=OID:1.2.840.10045.2.1
b=SET:curves
[curves]
a=OID:1.3.132.0.34
[ext]
a=OID:1.2.840.113549.1.9.14
b=SET:macs
[macs]
a=OID:1.3.6.1.1.1.1.22
)";

// Writes conf into a fresh temp dir and runs openssl asn1parse -genconf to produce DER. A non-zero
// exit fails the test with openssl's output, and the file is read regardless.
std::string Der(const std::string& conf) {
  TempDir dir;
  test::WriteFile(dir / "body.cnf", conf);
  auto run = RunCommand({"openssl", "asn1parse", "-genconf", dir / "body.cnf", "-out", dir / "body.der", "-noout"});
  EXPECT_EQ(run.status, 0) << run.output;
  return test::ReadFile(dir / "body.der");
}

// Base64 in the standard alphabet with padding, the form setCSRAttributes takes as its answer.
std::string Body(const std::string& conf) { return base64::EncodeStd(Der(conf)); }

// Each value is cast to char, so only its low 8 bits are kept.
std::string Bytes(std::initializer_list<int> bytes) {
  std::string text;
  for (int b : bytes) text.push_back(static_cast<char>(b));
  return text;
}

// "[LEVEL]:message" of every log line written while `run` ran.
template <class F>
std::vector<std::string> LogLines(F run) {
  // The log goes to stderr in these tests. Anything before the first " [" on a line is cut off,
  // leaving "[LEVEL]:message", and lines without " [" are kept whole.
  CaptureFd err(STDERR_FILENO);
  run();
  std::vector<std::string> lines;
  for (const auto& line : test::SplitLines(err.Finish())) {
    size_t at = line.find(" [");
    lines.push_back(at == std::string::npos ? line : line.substr(at + 1));
  }
  return lines;
}

int CountPrefix(const std::vector<std::string>& lines, const std::string& prefix) {
  int count = 0;
  // rfind with position 0 is a starts-with test, and the bool adds 0 or 1 to the count.
  for (const auto& line : lines) count += line.rfind(prefix, 0) == 0;
  return count;
}

// An exact whole-line match, unlike the prefix counting in CountPrefix.
bool Has(const std::vector<std::string>& lines, const std::string& line) {
  for (const auto& each : lines) {
    if (each == line) return true;
  }
  return false;
}

// Fields that do not apply to the key type are expected as KeySizeRSA 0 or CSRCurve::None.
CSRAttributes Attributes(CSRSignatureAlgorithm algorithm, std::string_view keyType, int size, CSRCurve curve) {
  CSRAttributes attributes;
  attributes.SignatureAlgorithm = algorithm;
  attributes.KeyType = keyType;
  attributes.KeySizeRSA = size;
  attributes.CurveEC = curve;
  return attributes;
}

using Alg = CSRSignatureAlgorithm;

TEST(CSRAttributes, GenconfRebuildsTheRfc7030Example) { EXPECT_EQ(Body(kRfc7030Conf), kRfc7030Example); }

// The answer is wrapped after 64 characters with CRLF or LF. Both forms must decode to the RFC
// example's attributes, so line breaks are skipped.
TEST(CSRAttributes, LineBreaksInTheAnswerAreSkipped) {
  std::string body = kRfc7030Example;
  std::string wrapped = body.substr(0, 64) + "\r\n" + body.substr(64) + "\r\n";
  std::string lf = body.substr(0, 64) + "\n" + body.substr(64) + "\n";
  for (const auto& text : {wrapped, lf}) {
    CSRAttributes got;
    setCSRAttributes(text, got);
    EXPECT_EQ(got, Attributes(Alg::ECDSAWithSHA384, kKeyTypeEC, 0, CSRCurve::P384));
  }
}

// want is compared whole. logged lists exact lines that must appear, notLogged lists prefixes that
// must count zero, and counted gives exact counts per prefix.
struct Case {
  const char* name;
  std::string body;  // base64 answer
  CSRAttributes want;
  std::vector<std::string> logged;     // lines that must appear
  std::vector<std::string> notLogged;  // prefixes that must not
  std::vector<std::pair<std::string, int>> counted = {};  // prefixes and how many lines start with each
};

// rsaEncryption with a set for its size; the set's element follows.
const std::string kRsaSize = R"(asn1=SEQUENCE:top
[top]
a=SEQUENCE:rsa
b=OID:1.2.840.113549.1.1.12
[rsa]
a=OID:1.2.840.113549.1.1.1
b=SET:size
[size]
a=)";

// Wraps inner in depth SEQUENCE headers, innermost first, choosing the length form by size. Under
// 128 bytes the length is one byte; under 256 it is 0x81 plus one byte; otherwise 0x82 plus two
// bytes, high byte first. For example, a 10-byte element at depth 2 becomes 30 0a then 30 0c in
// front, 14 bytes in all.
std::string Nested(int depth, const std::string& inner) {
  std::string der = inner;
  for (int i = 0; i < depth; ++i) {
    std::string length;
    if (der.size() < 128) {
      length = Bytes({static_cast<int>(der.size())});
    } else if (der.size() < 256) {
      length = Bytes({0x81, static_cast<int>(der.size())});
    } else {
      length = Bytes({0x82, static_cast<int>(der.size() >> 8), static_cast<int>(der.size() & 0xff)});
    }
    der = "\x30" + length + der;
  }
  return base64::EncodeStd(der);
}

// Complete OID elements named for the two ECDSA signature algorithms. Placing them after a
// malformed element shows whether the walk still reached them.
const std::string kEcdsaSha256Oid = Bytes({0x06, 0x08, 0x2a, 0x86, 0x48, 0xce, 0x3d, 0x04, 0x03, 0x02});
const std::string kEcdsaSha384Oid = Bytes({0x06, 0x08, 0x2a, 0x86, 0x48, 0xce, 0x3d, 0x04, 0x03, 0x03});

std::vector<Case> Cases() {
  // def is the result whenever the answer yields nothing usable. A key type alone is not enough:
  // "ec without a curve" and "integer outside a set" both give def.
  const CSRAttributes def = DefaultCSRAttributes();
  // Means exactly one unmarshal error and no signature algorithm logged, so the walk stopped
  // before reading anything.
  const std::vector<std::pair<std::string, int>> unmarshallErrorOnly = {{Erro(kErrorInUnmarshall), 1},
                                                                        {Info(kRecommendedSignatureAlgorithm), 0}};
  // Per the cases, a lone signature algorithm also sets its key type and a matching size or curve,
  // such as SHA512WithRSA giving RSA 2048. An RSA size of 1024 discards everything found. Nesting
  // is read to 31 levels and rejected at 32.
  return {
      {"rfc 7030 example asks for p-384 with ecdsa-sha384", kRfc7030Example,
       Attributes(Alg::ECDSAWithSHA384, kKeyTypeEC, 0, CSRCurve::P384),
       {Info(kUnknownOID, "1.2.840.113549.1.9.7"), Info(kUnknownOID, "1.2.840.113549.1.9.14"),
        Info(kUnknownOID, "1.3.6.1.1.1.1.22"), Info(kRecommendedKeyType, "EC"), Info(kECRecommendedCurve, "P-384"),
        Info(kRecommendedSignatureAlgorithm, "ECDSA-SHA384")},
       {"[ERRO]"},
       {{Info(kUnknownOID), 3}}},
      {"context-specific integer is ignored", Body(kRsaSize + "IMPLICIT:2C,INTEGER:3072\n"),
       def, {}, {Info(kRecommendedRSAKeyLen)}, {{Erro(kFailedToUnmarshalInteger), 1}}},
      // SET { INTEGER 3072 } before rsaEncryption in the same list: not a size.
      {"the rsa size set must follow the rsa oid", Body(R"(asn1=SEQUENCE:top
[top]
a=SEQUENCE:rsa
b=OID:1.2.840.113549.1.1.11
[rsa]
a=SET:size
b=OID:1.2.840.113549.1.1.1
[size]
a=INTEGER:3072
)"),
       def, {}, {}},
      {"rsa 3072 with sha384", Body(kRsaSize + "INTEGER:3072\n"),
       Attributes(Alg::SHA384WithRSA, kKeyTypeRSA, 3072, CSRCurve::None),
       {Info(kRecommendedRSAKeyLen, "3072"), Info(kRecommendedKeyType, "RSA"),
        Info(kRecommendedSignatureAlgorithm, "SHA384-RSA")},
       {"[ERRO]"}},
      {"rsa 4096, no signature algorithm", Body(R"(asn1=SEQUENCE:rsa
[rsa]
a=OID:1.2.840.113549.1.1.1
b=SET:size
[size]
a=INTEGER:4096
)"),
       Attributes(Alg::Unset, kKeyTypeRSA, 4096, CSRCurve::None), {Info(kRecommendedRSAKeyLen, "4096")}, {}},
      {"rsa 1024 falls back to the whole default", Body(kRsaSize + "INTEGER:1024\n"), def,
       {Info(kFoundInteger, "1024")}, {Info(kRecommendedRSAKeyLen)}},
      {"integer outside a set", Body(R"(asn1=SEQUENCE:top
[top]
a=OID:1.2.840.113549.1.1.1
b=INTEGER:2048
)"),
       def, {Info(kRecommendedKeyType, "RSA")}, {Info(kRecommendedRSAKeyLen), Info(kFoundInteger)}},
      {"ec without a curve", Body(R"(asn1=SEQUENCE:top
[top]
a=OID:1.2.840.10045.2.1
b=OID:1.2.840.10045.4.3.2
)"),
       def, {Info(kRecommendedKeyType, "EC"), Info(kRecommendedSignatureAlgorithm, "ECDSA-SHA256")}, {}},
      {"ec p-256, no signature algorithm", Body(R"(asn1=SEQUENCE:top
[top]
a=OID:1.2.840.10045.2.1
b=SET:curve
[curve]
a=OID:1.2.840.10045.3.1.7
)"),
       Attributes(Alg::Unset, kKeyTypeEC, 0, CSRCurve::P256), {Info(kECRecommendedCurve, "P-256")}, {}},
      {"empty sequence", base64::EncodeStd(Bytes({0x30, 0x00})), def, {}, {}, unmarshallErrorOnly},
      {"empty answer", "", def, {}, {}},
      {"bad base64", "MEE*", def, {Erro(base64::kIllegalData, "3")}, {}},
      {"missing padding", "MAA", def, {Erro(base64::kIllegalData, "3")}, {}},
      {"non-zero bits after the last byte", "MAB=", def, {Erro(base64::kIllegalData, "2")}, {}},
      {"element longer than the answer", "MEEG", def, {Erro(kErrorInUnmarshall, "asn1: syntax error: data truncated")}, {}},
      {"only ecdsa-with-SHA256", Body("asn1=OID:1.2.840.10045.4.3.2\n"),
       Attributes(Alg::ECDSAWithSHA256, kKeyTypeEC, 0, CSRCurve::P256), {}, {}},
      {"only ecdsa-with-SHA384", Body("asn1=SEQUENCE:s\n[s]\na=OID:1.2.840.10045.4.3.3\n"),
       Attributes(Alg::ECDSAWithSHA384, kKeyTypeEC, 0, CSRCurve::P384), {}, {}},
      {"only ecdsa-with-SHA512", Body("asn1=SEQUENCE:s\n[s]\na=OID:1.2.840.10045.4.3.4\n"),
       Attributes(Alg::ECDSAWithSHA512, kKeyTypeEC, 0, CSRCurve::P521), {}, {}},
      {"only sha512WithRSAEncryption", Body("asn1=SEQUENCE:s\n[s]\na=OID:1.2.840.113549.1.1.13\n"),
       Attributes(Alg::SHA512WithRSA, kKeyTypeRSA, 2048, CSRCurve::None), {}, {}},
      {"a bad element ends its own list only",
       base64::EncodeStd(Bytes({0x30, 0x0d, 0x30, 0x01, 0x05}) + kEcdsaSha384Oid),
       Attributes(Alg::ECDSAWithSHA384, kKeyTypeEC, 0, CSRCurve::P384),
       {Erro(kErrorInUnmarshall, "asn1: syntax error: truncated tag or length")}, {}},
      {"multi-byte application tag is walked",
       base64::EncodeStd(Bytes({0x7f, 0x64, 0x0a}) + kEcdsaSha384Oid),
       Attributes(Alg::ECDSAWithSHA384, kKeyTypeEC, 0, CSRCurve::P384), {Info(kUnknownAsn1Tag, "100")}, {}},
      {"primitive of another type without content", base64::EncodeStd(Bytes({0x30, 0x02, 0x05, 0x00})), def,
       {Info(kUnknownAsn1Tag, "5")}, {}},
      {"context-specific [6] is no OID",
       base64::EncodeStd(Bytes({0x30, 0x03, 0x86, 0x01, 0x2a}) + kEcdsaSha384Oid),
       Attributes(Alg::ECDSAWithSHA384, kKeyTypeEC, 0, CSRCurve::P384), {Info(kUnknownOID, "UNKNOWN")}, {}},
      {"indefinite length", base64::EncodeStd(Bytes({0x30, 0x80}) + kEcdsaSha384Oid + Bytes({0, 0})), def,
       {Erro(kErrorInUnmarshall, "asn1: syntax error: indefinite length found (not DER)")}, {}},
      {"non-minimal length", base64::EncodeStd(Bytes({0x30, 0x81, 0x0a}) + kEcdsaSha384Oid), def,
       {Erro(kErrorInUnmarshall, "asn1: structure error: non-minimal length")}, {}},
      {"nesting 31 deep still read", Nested(31, kEcdsaSha256Oid),
       Attributes(Alg::ECDSAWithSHA256, kKeyTypeEC, 0, CSRCurve::P256), {}, {"[ERRO]"}},
      {"nesting 32 deep is undecodable", Nested(32, kEcdsaSha256Oid), def, {}, {}, unmarshallErrorOnly},
      {"nesting 200 deep", Nested(200, kEcdsaSha256Oid), def, {}, {}, unmarshallErrorOnly},
  };
}

TEST(CSRAttributes, AnswerTable) {
  for (auto& c : Cases()) {
    SCOPED_TRACE(c.name);
    // got starts with stale values in every field, so each case proves all four fields are
    // overwritten, including on paths that fall back to the defaults.
    CSRAttributes got = Attributes(Alg::SHA512WithRSA, "stale", 1, CSRCurve::P521);
    auto lines = LogLines([&] { setCSRAttributes(c.body, got); });
    // Prints each field through the log-name helpers, so a mismatch names what was decoded.
    EXPECT_EQ(got, c.want) << "key " << got.KeyType << " size " << got.KeySizeRSA << " alg "
                           << SignatureAlgorithmName(got.SignatureAlgorithm) << " curve " << CurveName(got.CurveEC);
    for (const auto& line : c.logged) EXPECT_TRUE(Has(lines, line)) << line;
    for (const auto& prefix : c.notLogged) EXPECT_EQ(CountPrefix(lines, prefix), 0) << prefix;
    for (const auto& [prefix, count] : c.counted) EXPECT_EQ(CountPrefix(lines, prefix), count) << prefix;
  }
}

// Each DER input must decode as one element, which both readers are then given. A reader returns
// "UNKNOWN" and logs one error for any element not of its type or not minimally encoded. The
// integer reader handles negatives and values wider than 64 bits.
TEST(CSRAttributes, ElementReaders) {
  struct ReaderCase {
    std::string der;
    std::string oid;      // ParseAsn1OID
    std::string integer;  // ParseAsn1Integer
  };
  const ReaderCase cases[] = {
      {Bytes({0x06, 0x03, 0x2b, 0x06, 0x01}), "1.3.6.1", "UNKNOWN"},
      {Bytes({0x06, 0x02, 0x88, 0x37}), "2.999", "UNKNOWN"},
      {Bytes({0x06, 0x02, 0x2b, 0x86}), "UNKNOWN", "UNKNOWN"},     // last octet continues
      {Bytes({0x06, 0x03, 0x2b, 0x80, 0x01}), "UNKNOWN", "UNKNOWN"},  // non-minimal arc
      {Bytes({0x06, 0x00}), "UNKNOWN", "UNKNOWN"},
      {Bytes({0x02, 0x02, 0x0c, 0x00}), "UNKNOWN", "3072"},
      {Bytes({0x02, 0x01, 0xff}), "UNKNOWN", "-1"},
      {Bytes({0x02, 0x09, 0x01, 0, 0, 0, 0, 0, 0, 0, 0}), "UNKNOWN", "18446744073709551616"},
      {Bytes({0x02, 0x02, 0x00, 0x7f}), "UNKNOWN", "UNKNOWN"},  // not minimal
      {Bytes({0x02, 0x00}), "UNKNOWN", "UNKNOWN"},
      {Bytes({0x82, 0x01, 0x05}), "UNKNOWN", "UNKNOWN"},  // context-specific [2]
      {Bytes({0x22, 0x03, 0x02, 0x01, 0x05}), "UNKNOWN", "UNKNOWN"},  // constructed
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(base64::EncodeStd(c.der));
    std::span<const uint8_t> input(reinterpret_cast<const uint8_t*>(c.der.data()), c.der.size());
    Asn1Element element;
    std::span<const uint8_t> rest;
    std::string error;
    ASSERT_TRUE(DecodeAsn1Element(input, element, rest, error)) << error;
    std::string oid, integer;
    auto lines = LogLines([&] {
      oid = ParseAsn1OID(element);
      integer = ParseAsn1Integer(element);
    });
    EXPECT_EQ(oid, c.oid);
    EXPECT_EQ(integer, c.integer);
    // The bool becomes 0 or 1, so exactly one error line is required when the reader returns
    // "UNKNOWN", and none otherwise.
    EXPECT_EQ(CountPrefix(lines, Erro(kFailedToUnmarshalOID)), c.oid == "UNKNOWN");
    EXPECT_EQ(CountPrefix(lines, Erro(kFailedToUnmarshalInteger)), c.integer == "UNKNOWN");
  }
}

// Expected tags are tag numbers without class or constructed bits: 0x30 gives 16, and
// high-tag-number forms give the assembled number. 0x7fffffff is the largest tag accepted. Empty
// input reports "sequence truncated".
TEST(CSRAttributes, TlvReaderRejectsWhatDerForbids) {
  struct TlvCase {
    std::string der;
    std::string error;  // empty: decodes
    uint32_t tag = 0;
    size_t contentSize = 0;
  };
  const TlvCase cases[] = {
      {Bytes({0x30, 0x00}), "", 16, 0},
      {Bytes({0x1f, 0x81, 0x00, 0x01, 0xaa}), "", 128, 1},
      {Bytes({0xbf, 0x1f, 0x00}), "", 31, 0},
      {Bytes({0x1f, 0x1e, 0x00}), "asn1: structure error: non-minimal tag"},
      {Bytes({0x1f, 0x80, 0x01, 0x00}), "asn1: structure error: non-minimal tag"},
      {Bytes({0x1f, 0x87, 0xff, 0xff, 0xff, 0x7f, 0x00}), "", 0x7fffffff, 0},
      {Bytes({0x1f, 0x8f, 0xff, 0xff, 0xff, 0x7f, 0x00}), "asn1: structure error: base 128 integer too large"},
      {Bytes({0x1f}), "asn1: syntax error: truncated tag or length"},
      {Bytes({0x04}), "asn1: syntax error: truncated tag or length"},
      {Bytes({0x30, 0x80, 0x00, 0x00}), "asn1: syntax error: indefinite length found (not DER)"},
      {Bytes({0x04, 0x81, 0x05, 1, 2, 3, 4, 5}), "asn1: structure error: non-minimal length"},
      {Bytes({0x04, 0x82, 0x00, 0x80}), "asn1: structure error: superfluous leading zeros in length"},
      {Bytes({0x04, 0x85, 1, 0, 0, 0, 0}), "asn1: structure error: length too large"},
      {Bytes({0x04, 0x82, 0x01}), "asn1: syntax error: truncated tag or length"},
      {Bytes({0x04, 0x03, 0x01}), "asn1: syntax error: data truncated"},
      {"", "asn1: syntax error: sequence truncated"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(base64::EncodeStd(c.der));
    std::span<const uint8_t> input(reinterpret_cast<const uint8_t*>(c.der.data()), c.der.size());
    Asn1Element element;
    std::span<const uint8_t> rest;
    std::string error;
    bool ok = DecodeAsn1Element(input, element, rest, error);
    EXPECT_EQ(ok, c.error.empty());
    if (ok) {
      EXPECT_EQ(element.tag, c.tag);
      EXPECT_EQ(element.content.size(), c.contentSize);
      // Each accepted input is exactly one element, so nothing may remain after it.
      EXPECT_TRUE(rest.empty());
    } else {
      EXPECT_EQ(error, c.error);
    }
  }
}

TEST(CSRAttributes, NamesForTheLog) {
  // Unset is logged as "0" rather than a name.
  EXPECT_EQ(SignatureAlgorithmName(Alg::Unset), "0");
  EXPECT_EQ(SignatureAlgorithmName(Alg::SHA256WithRSA), "SHA256-RSA");
  EXPECT_EQ(SignatureAlgorithmName(Alg::ECDSAWithSHA512), "ECDSA-SHA512");
  EXPECT_EQ(CurveName(CSRCurve::P521), "P-521");
  EXPECT_EQ(DefaultCSRAttributes(), Attributes(Alg::SHA256WithRSA, kKeyTypeRSA, 2048, CSRCurve::None));
}

}  // namespace
}  // namespace palvine
