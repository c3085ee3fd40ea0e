/*
 * Checks how ParseBrowserData turns a provisioning link into the engine's browser data and current
 * profile, and how the unpadded base64 decoder behaves. Links are built from JSON through Raw or
 * Padded and Link; each table case then seeds the shared engine state with earlier values, parses,
 * and compares the state and the captured log lines. The table expects a rejection before the
 * payload is decoded to leave the earlier values, while a payload that decodes rewrites the fields
 * even when the link is rejected. Every log line is also searched for the token and the payload's
 * opening base64.
 */
#include "common/data/browser_link.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/data/engine_state.h"
#include "common/utilities/base64.h"
#include "tests/support/log_capture.h"

namespace palvine {
namespace {

using test::Erro;
using test::Info;
using test::LogCapture;

// Standard base64 with the trailing '=' stripped, the form the link carries; e.g. "A" encodes as
// "QQ==" and leaves "QQ".
std::string Raw(std::string_view json) {
  std::string b64 = base64::EncodeStd(json);
  while (!b64.empty() && b64.back() == '=') b64.pop_back();
  return b64;
}

// Keeps the padding, to check that a padded payload is accepted too.
std::string Padded(std::string_view json) { return base64::EncodeStd(json); }

std::string Link(const std::string& payload) { return "selvodp://provision?data=" + payload; }

// A distinctive token, so each case can search every log line for it.
const std::string kToken = "tok-5ecret-9f3b";
const std::string kGood = R"({"token":")" + kToken + R"(","config_endpoint":"https://p.example/config"})";

// A payload whose base64 holds a "+" (found once, deterministically).
std::string PayloadWithPlus() {
  // Varying the '>' count and the endpoint number shifts the base64 until some character is '+';
  // an empty result fails the ASSERT before use.
  for (int i = 0; i < 1000; ++i) {
    std::string json = R"({"token":")" + kToken + std::string(static_cast<size_t>(i % 7), '>') +
                       R"(","config_endpoint":"https://p.example/c)" + std::to_string(i) + "\"}";
    if (Raw(json).find('+') != std::string::npos) return json;
  }
  return {};
}

// The base64 of `json` with the unused low bits of its last character set.
std::string WithStrayBits(const std::string& json) {
  std::string b64 = Raw(json);
  static const std::string kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  // A last partial group of 2 characters holds 8 data bits in 12, leaving 4 unused; one of 3 holds
  // 16 in 18, leaving 2.
  size_t unused = b64.size() % 4 == 2 ? 4 : 2;
  size_t v = kAlphabet.find(b64.back());
  // Sets every unused bit: e.g. 'Q' (index 16) with 4 unused becomes index 31, 'f'; a decoder that
  // ignores these bits reads the same bytes.
  b64.back() = kAlphabet[v | ((1u << unused) - 1)];
  return b64;
}

TEST(BrowserLink, LinkTable) {
  const std::string plusJson = PayloadWithPlus();
  ASSERT_FALSE(plusJson.empty());
  const std::string plusB64 = Raw(plusJson);
  std::string plusEscaped;
  // '+' escaped as %2B, so URL decoding restores it instead of turning it into a blank.
  for (char c : plusB64) plusEscaped += c == '+' ? std::string("%2B") : std::string(1, c);
  BrowserRedirectData plus;
  std::string error;
  ASSERT_TRUE(FromJsonText(plusJson, plus, error));

  std::string withCrLf = Raw(kGood);
  // A percent-escaped CR LF and a raw CR LF, both of which the decoder must skip; the second
  // offset counts the first insertion.
  withCrLf.insert(8, "%0D%0A");
  withCrLf.insert(20, "\r\n");
  // The trailing blank makes the base64 length not a multiple of 4 (asserted next), so
  // WithStrayBits has a partial group to alter.
  const std::string oddJson = kGood + " ";  // a length that leaves stray bits
  ASSERT_NE(Raw(oddJson).size() % 4, 0u);

  // Unchanged: the earlier values seeded for each case must survive; Written: the fields must
  // equal token and endpoint, empties included.
  enum class State { Unchanged, Written };
  struct Case {
    const char* name;
    std::string link;
    bool accepted;
    State state;
    std::string token;     // browserData.token and the working profile's mOtp
    std::string endpoint;  // browserData.config_endpoint and mConfigEndPointUrl
    std::vector<std::string> log;  // exact lines, or prefixes ending in ':'
  };
  const std::string c = "https://p.example/config";
  const Case cases[] = {
      {"plain link", Link(Raw(kGood)), true, State::Written, kToken, c, {}},
      {"one-letter values", Link(Raw(R"({"token":"T","config_endpoint":"C"})")), true, State::Written,
       "T", "C", {}},
      {"padding kept on a valid payload", Link(Padded(kGood)), true, State::Written, kToken, c, {}},
      {"\"+\" unescaped becomes a blank", Link(plusB64), false, State::Unchanged, "", "",
       {Erro(kCouldNotDecodeUri) + "illegal base64 data at input byte "}},
      {"\"+\" as %2B", Link(plusEscaped), true, State::Written, std::string(plus.Mtoken), plus.MconfigEndPoint, {}},
      {"scheme in capitals", "SELVODP://provision?data=" + Raw(kGood), false, State::Unchanged, "", "",
       {Erro(kInvalidLinkData)}},
      {"no provision", "selvodp://setup?data=" + Raw(kGood), false, State::Unchanged, "", "",
       {Erro(kInvalidLinkData)}},
      {"no data=", "selvodp://provision?payload=" + Raw(kGood), false, State::Unchanged, "", "",
       {Erro(kInvalidLinkData)}},
      {"markers anywhere, in any order", "x-provision:data=" + Raw(kGood) + "data=selvodp", true, State::Written,
       kToken, c, {}},
      {"further parameter after the payload", Link(Raw(kGood)) + "&lang=en", false, State::Unchanged, "", "",
       {Erro(kCouldNotDecodeUri) + "illegal base64 data at input byte "}},
      {"two data= parameters: the first piece only", Link(Raw(kGood)) + "data=%21%21", true, State::Written, kToken,
       c, {}},
      {"%zz", "selvodp://provision?data=%zz" + Raw(kGood), false, State::Unchanged, "", "",
       {Erro(kCouldNotDecodeUri) + "invalid URL escape at offset 25"}},
      {"truncated % at the end", Link(Raw(kGood)) + "%4", false, State::Unchanged, "", "",
       {Erro(kCouldNotDecodeUri) + "invalid URL escape at offset "}},
      {"CR/LF inside the payload", Link(withCrLf), true, State::Written, kToken, c, {}},
      {"stray trailing bits", Link(WithStrayBits(oddJson)), true, State::Written, kToken, c, {}},
      {"one lone character after the last group", Link(Raw(kGood).substr(0, 4 * (Raw(kGood).size() / 4)) + "Q"),
       false, State::Unchanged, "", "", {Erro(kCouldNotDecodeUri) + "illegal base64 data at input byte "}},
      {"inner =", Link(Raw(kGood).insert(8, "=")), false, State::Unchanged, "", "",
       {Erro(kCouldNotDecodeUri) + "illegal base64 data at input byte "}},
      {"hyphen (URL alphabet)", Link("eyJ0-2tlbiI6"), false, State::Unchanged, "", "",
       {Erro(kCouldNotDecodeUri) + "illegal base64 data at input byte "}},
      {"payload null", Link(Raw("null")), false, State::Written, "", "", {}},
      {"payload {}", Link(Raw("{}")), false, State::Written, "", "", {}},
      {"only a token", Link(Raw(R"({"token":")" + kToken + "\"}")), false, State::Written, kToken, "", {}},
      {"keys in other letter case", Link(Raw(R"({"TOKEN":")" + kToken + R"(","Config_Endpoint":"C"})")), true,
       State::Written, kToken, "C", {}},
      {"token is a number", Link(Raw(R"({"token":5,"config_endpoint":"C"})")), false, State::Written, "", "",
       {Info(kDecodeRetrying) + "json: cannot unmarshal number into field BrowserRedirectData.token",
        Erro(kDecodeFailed) + "json: cannot unmarshal number"}},
      {"empty token, an extra number: the first reading stands",
       Link(Raw(R"({"token":"","config_endpoint":"C","n":1})")), false, State::Written, "", "C",
       {Erro(kDecodeFailed) + "json: cannot unmarshal number"}},
      {"payload not JSON", Link(Raw(kToken)), false, State::Written, "", "",
       {Erro(kInvalidJsonData), Info(kDecodeRetrying) + "invalid character at offset",
        Erro(kDecodeFailed) + "invalid character at offset"}},
      {"payload JSON text with an array", Link(Raw("[\"" + kToken + "\"]")), false, State::Written, "", "",
       {Info(kDecodeRetrying) + "json: cannot unmarshal array", Erro(kDecodeFailed) + "json: cannot unmarshal array"}},
      {"blank in the query before the payload", "selvodp://provision?a=b+c&data=" + Raw(kGood), true, State::Written,
       kToken, c, {}},
  };

  LogCapture capture;
  // The engine state is shared by every case, hence the reseeding below.
  EngineState& e = Engine();
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    // What an earlier link left behind.
    e.browserData = {"earlier-token", "https://earlier.example"};
    e.CurrentProfile.Motp = ByteString::FromText("earlier-token");
    e.CurrentProfile.MconfigEndPointUrl = "https://earlier.example";

    // The result only reports acceptance; a rejected link may still have written the state.
    EXPECT_EQ(ParseBrowserData(k.link), k.accepted);
    if (k.state == State::Unchanged) {
      EXPECT_EQ(e.browserData.Mtoken, "earlier-token");
      EXPECT_EQ(e.CurrentProfile.MconfigEndPointUrl, "https://earlier.example");
    } else {
      EXPECT_EQ(std::string_view(e.browserData.Mtoken), k.token);
      EXPECT_EQ(e.browserData.MconfigEndPoint, k.endpoint);
      // The working profile's otp and endpoint must mirror the browser data after a write.
      EXPECT_EQ(e.CurrentProfile.Motp.text(), e.browserData.Mtoken);
      // Set even for an empty token, as in "payload null".
      EXPECT_TRUE(e.CurrentProfile.Motp.isSet);
      EXPECT_EQ(e.CurrentProfile.MconfigEndPointUrl, e.browserData.MconfigEndPoint);
    }

    // Take drains the captured lines, so each case judges only its own log.
    std::vector<std::string> lines = capture.Take();
    EXPECT_EQ(lines.size(), k.log.size()) << testing::PrintToString(lines);
    for (size_t i = 0; i < lines.size() && i < k.log.size(); ++i) {
      // rfind from position 0 matches only at the start, so each expected entry is checked as a
      // prefix.
      EXPECT_EQ(lines[i].rfind(k.log[i], 0), 0u) << lines[i];
    }
    // No line, error lines included, may carry the token or the payload's first 12 base64
    // characters.
    for (const auto& line : lines) {
      EXPECT_EQ(line.find(kToken), std::string::npos) << line;
      EXPECT_EQ(line.find(Raw(kGood).substr(0, 12)), std::string::npos) << line;
    }
  }
}

TEST(BrowserLink, PlusTravelsOnlyWhenEscaped) {
  const std::string json = PayloadWithPlus();
  std::string escaped;
  for (char c : Raw(json)) escaped += c == '+' ? std::string("%2B") : std::string(1, c);
  ASSERT_TRUE(ParseBrowserData(Link(escaped)));
  // The expectation comes from a direct JSON parse and is compared whole, not only its token.
  BrowserRedirectData expected;
  std::string error;
  ASSERT_TRUE(FromJsonText(json, expected, error));
  EXPECT_EQ(Engine().browserData, expected);
}

// Engine state carries from the first parse to the second: the rejected link still clears the
// earlier token and writes its own endpoint.
TEST(BrowserLink, ASecondLinkWithoutTokenIsRejected) {
  ASSERT_TRUE(ParseBrowserData(Link(Raw(kGood))));
  EXPECT_FALSE(ParseBrowserData(Link(Raw(R"({"config_endpoint":"https://p.example/config"})"))));
  EXPECT_TRUE(Engine().browserData.Mtoken.empty());
  EXPECT_TRUE(Engine().CurrentProfile.Motp.empty());
  EXPECT_EQ(Engine().CurrentProfile.MconfigEndPointUrl, "https://p.example/config");
}

// Needs the standard alphabet without padding: CR LF is skipped, stray low bits are ignored ("QR"
// reads like "QQ"), and a lone final character, '=', '-', '_' or a blank fails.
TEST(BrowserLink, UnpaddedBase64Table) {
  struct Case {
    std::string in;
    bool ok;
    std::string out;
  } cases[] = {
      {"", true, ""},          {"QQ", true, "A"},        {"QR", true, "A"},      {"QUI", true, "AB"},
      {"QUJ", true, "AB"},     {"QUJD", true, "ABC"},    {"QU\r\nJD", true, "ABC"}, {"Q", false, ""},
      {"QUJDR", false, ""},    {"QQ==", false, ""},      {"QU-D", false, ""},    {"QU_D", false, ""},
      {"QU D", false, ""},     {"+/+/", true, "\xfb\xff\xbf"},
  };
  for (const auto& c : cases) {
    SecureBytes out;
    // 99 lies outside every input, so a failure must replace it with an offset within the input.
    size_t at = 99;
    EXPECT_EQ(base64::DecodeRawStd(c.in, out, &at), c.ok) << c.in;
    if (c.ok) {
      EXPECT_EQ(std::string(AsText(out)), c.out) << c.in;
    } else {
      EXPECT_LT(at, c.in.size()) << c.in;
    }
  }
}

}  // namespace
}  // namespace palvine
