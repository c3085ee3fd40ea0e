#include "common/utilities/percent_escape.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "common/network_connections.h"

namespace palvine {
namespace {

// Every byte class next to each edge of the kept sets, NUL included.
const std::string kEdges("\x00\x1f /09:@AZ[`az{~\x7f\x80\xff\x00", 20);

// Each escaping the engine sends or writes: the revocation query, the
// User-Agent's device fields, the file names of a connection.
TEST(PercentEscape, EveryCallersBytes) {
  enum class Caller { kQuery, kPath, kFileStem };
  struct Case {
    Caller caller;
    std::string in;
    std::string out;
  };
  const std::vector<Case> cases = {
      {Caller::kQuery, "", ""},
      {Caller::kQuery, "AZaz09-._~", "AZaz09-._~"},
      {Caller::kQuery, " !*'()%\x7f\xff", "+%21%2A%27%28%29%25%7F%FF"},
      {Caller::kQuery, "a+b/c=", "a%2Bb%2Fc%3D"},
      {Caller::kQuery, "CN=J\xC3\xB6rg ~x_y.z-", "CN%3DJ%C3%B6rg+~x_y.z-"},
      {Caller::kQuery, "/;,?#%[]!'()*\"<>\\^`{|}$&+:=@",
       "%2F%3B%2C%3F%23%25%5B%5D%21%27%28%29%2A%22%3C%3E%5C%5E%60%7B%7C%7D%24%26%2B%3A%3D%40"},
      {Caller::kQuery, kEdges, "%00%1F+%2F09%3A%40AZ%5B%60az%7B~%7F%80%FF%00"},

      {Caller::kPath, "", ""},
      {Caller::kPath, "Laptop Pro\n", "Laptop%20Pro%0A"},
      {Caller::kPath, "AZaz09-_.~$&+:=@", "AZaz09-_.~$&+:=@"},
      {Caller::kPath, "/;,?#%[]!'()*\"<>\\^`{|}",
       "%2F%3B%2C%3F%23%25%5B%5D%21%27%28%29%2A%22%3C%3E%5C%5E%60%7B%7C%7D"},
      {Caller::kPath, "\xC3\xA9\t\r", "%C3%A9%09%0D"},
      {Caller::kPath, std::string("\0\x7f\xff", 3), "%00%7F%FF"},
      {Caller::kPath, kEdges, "%00%1F%20%2F09:@AZ%5B%60az%7B~%7F%80%FF%00"},

      // Only a name that needs it is escaped (the stem's own table holds the
      // names that do not); then "%" is escaped too.
      {Caller::kFileStem, "50% \"free\" B\xC3\xBCro/", "50%25 \"free\" B\xC3\xBCro%2F"},
      {Caller::kFileStem, kEdges, "%00%1F %2F09:@AZ[`az{~%7F\x80\xff%00"},
      {Caller::kFileStem, "..", "%2E%2E"},
  };
  for (const Case& c : cases) {
    switch (c.caller) {
      case Caller::kQuery:
        EXPECT_EQ(QueryEscape(c.in), c.out) << c.in;
        break;
      case Caller::kPath:
        EXPECT_EQ(PathEscape(c.in), c.out) << c.in;
        break;
      case Caller::kFileStem:
        EXPECT_EQ(ConnectionFileStem(c.in), c.out) << c.in;
        break;
    }
  }
}

TEST(PercentEscape, KeptSetAndRulesArePassedIn) {
  auto digitsOnly = [](unsigned char c) { return c >= '0' && c <= '9'; };
  EXPECT_EQ(PercentEscape("a 1", PercentRules::kQuery, digitsOnly), "%61+1");
  EXPECT_EQ(PercentEscape("a 1", PercentRules::kPath, digitsOnly), "%61%201");
  // A kept blank stays a blank under either rules.
  auto all = [](unsigned char) { return true; };
  EXPECT_EQ(PercentEscape(" %", PercentRules::kQuery, all), " %");
}

// The provisioning link as the browser hands it over.
TEST(QueryUnescape, Table) {
  struct Case {
    std::string in;
    bool ok;
    std::string out;
    std::string error;
  } cases[] = {
      {"a+b", true, "a b", ""},
      {"%41%6a%6A", true, "Ajj", ""},
      {"%2B%2b", true, "++", ""},
      {"%00", true, std::string(1, '\0'), ""},
      {"a%20b%0A", true, "a b\n", ""},
      {"plain", true, "plain", ""},
      {"", true, "", ""},
      {"%", false, "", "invalid URL escape at offset 0"},
      {"%4", false, "", "invalid URL escape at offset 0"},
      {"%zz", false, "", "invalid URL escape at offset 0"},
      {"%g0", false, "", "invalid URL escape at offset 0"},
      {"%%41", false, "", "invalid URL escape at offset 0"},
      {"ab%4", false, "", "invalid URL escape at offset 2"},
      {"100%", false, "", "invalid URL escape at offset 3"},
      {"x+%C3%B6+%2", false, "", "invalid URL escape at offset 9"},
  };
  for (const auto& c : cases) {
    SecureBytes out = ToSecureBytes("left over");
    std::string error;
    EXPECT_EQ(QueryUnescape(c.in, out, error), c.ok) << c.in;
    EXPECT_EQ(std::string(AsText(out)), c.out) << c.in;
    EXPECT_EQ(error, c.error) << c.in;
  }
}

TEST(RevocationQuery, BuiltFromTheUrlAndTheCredential) {
  const std::vector<std::pair<std::string, std::string>> credential = {
      {"issuer", "a+b/c="}, {"serial", "42"}, {"subject", "CN=J\xC3\xB6rg ~x_y.z-"}};
  struct Case {
    std::string url;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"https://h/s/revoke_certificate",
       "https://h/s/revoke_certificate?issuer=a%2Bb%2Fc%3D&serial=42&subject=CN%3DJ%C3%B6rg+~x_y.z-"},
      {"https://h/s?z=1&issuer=old/revoke_certificate",
       "https://h/s?issuer=a%2Bb%2Fc%3D&serial=42&subject=CN%3DJ%C3%B6rg+~x_y.z-&z=1"},
      // Repeated names keep their order, blanks and escapes are re-encoded,
      // pieces that do not read are dropped, a fragment is not sent.
      {"https://h/r?b=2&a=x+y&b=1&c=%41%zz&d;e=1&&f&Serial=7#frag",
       "https://h/r?Serial=7&a=x+y&b=2&b=1&f=&issuer=a%2Bb%2Fc%3D&serial=42&subject=CN%3DJ%C3%B6rg+~x_y.z-"},
      {"https://h/r?", "https://h/r?issuer=a%2Bb%2Fc%3D&serial=42&subject=CN%3DJ%C3%B6rg+~x_y.z-"},
  };
  for (const Case& c : cases) EXPECT_EQ(WithQueryParameters(c.url, credential), c.expected) << c.url;
}

}  // namespace
}  // namespace palvine
