/*
 * Exercises the JSON codec end to end. Writer builds text through chained Begin, Field, Key and
 * End calls in compact or indented style, and Escape quotes a single string. Parse turns text into
 * a Json tree that Writer::Value can write back. Reader pulls typed fields out of a parsed object
 * and records the first failure in a shared error string. The base64 and RFC 3339 helpers used for
 * byte strings and times are checked at the end with round-trip and rejection tables.
 */
#include "common/utilities/json_codec.h"

#include <gtest/gtest.h>

#include "common/utilities/base64.h"
#include "common/utilities/rfc3339.h"

namespace palvine::json {
namespace {

// The indented layout is not uniform, and the expected text pins it exactly. Top-level members sit
// at two spaces and the closing brace at one. An object inside an array opens and closes at three
// spaces, with its members at four.
TEST(JsonWriter, IndentedListLayoutMatchesTheDocumentStyle) {
  Writer w(Style::Indented);
  // Key followed by BeginArray makes the array the value of "profiles". The element object below
  // is then written between BeginArray and EndArray.
  w.BeginObject().Field("count", int64_t{1}).Key("profiles").BeginArray();
  w.BeginObject()
      .Field("index", int64_t{0})
      .Field("organization", "Org")
      .Field("friendlyname", "Net")
      .Field("ssid", "Net")
      .Field("updated", int64_t{1700000000})
      .Field("expires", int64_t{-62135596800})
      .Field("isexpired", false)
      .Field("isauthfailed", false)
      .Field("isrevoked", false)
      .EndObject();
  w.EndArray().EndObject();
  const std::string expected =
      "{\n"
      "  \"count\": 1,\n"
      "  \"profiles\": [\n"
      "   {\n"
      "    \"index\": 0,\n"
      "    \"organization\": \"Org\",\n"
      "    \"friendlyname\": \"Net\",\n"
      "    \"ssid\": \"Net\",\n"
      "    \"updated\": 1700000000,\n"
      "    \"expires\": -62135596800,\n"
      "    \"isexpired\": false,\n"
      "    \"isauthfailed\": false,\n"
      "    \"isrevoked\": false\n"
      "   }\n"
      "  ]\n"
      " }";
  EXPECT_EQ(w.Text(), expected);
}

TEST(JsonWriter, EmptyContainersAbsentListAndErrorMembers) {
  Writer w(Style::Indented);
  // Key followed by Null writes an explicit null member. An array that is opened and closed at
  // once is written as [] with no line break inside.
  w.BeginObject().Field("count", int64_t{0}).Key("profiles").Null().Key("list").BeginArray().EndArray();
  // Members keep their call order in the output, and EmptyObject writes {} in place of a Begin/End
  // pair.
  w.Field("result", false).Field("detail", "").Key("error").Null().Key("error2").EmptyObject().EndObject();
  EXPECT_EQ(w.Text(),
            "{\n  \"count\": 0,\n  \"profiles\": null,\n  \"list\": [],\n  \"result\": false,\n"
            "  \"detail\": \"\",\n  \"error\": null,\n  \"error2\": {}\n }");

  // A default-constructed Writer writes compact text, with no spaces after colons and no line
  // breaks.
  Writer compact;
  compact.BeginObject().Field("a", "x").Key("b").BeginArray().String("1").Int(2).EndArray();
  // A default ByteString writes null. One built from an empty SecureBytes is set and writes "", so
  // "d" and "e" differ.
  compact.Key("c").EmptyObject().Field("d", ByteString()).Field("e", ByteString(SecureBytes{})).EndObject();
  EXPECT_EQ(compact.Text(), R"({"a":"x","b":["1",2],"c":{},"d":null,"e":""})");
}

TEST(JsonWriter, EscapingTable) {
  struct Case {
    std::string input;
    std::string expected;
  } cases[] = {
      {"A&B", R"("A\u0026B")"},
      {"<tag>", R"("\u003ctag\u003e")"},
      {"line\nnext", R"("line\nnext")"},
      {"\r\t", R"("\r\t")"},
      {std::string("\x01", 1), R"("\u0001")"},
      {std::string("\0", 1), R"("\u0000")"},
      {"\b", R"("\b")"},
      {"\f", R"("\f")"},
      {"\x1f", R"("\u001f")"},
      {"q\"b\\", R"("q\"b\\")"},
      {"\xE2\x80\xA8\xE2\x80\xA9", R"("\u2028\u2029")"},
      {"a\xFF" "b", R"("a\ufffdb")"},
      {"\xE2\x82", R"("\ufffd\ufffd")"},          // truncated three-byte sequence
      {"\xC3\xA9", "\"\xC3\xA9\""},               // é stays UTF-8
      {"\x7F", "\"\x7F\""},                       // DEL is not a control below U+0020
      {"\xED\xA0\x80", R"("\ufffd\ufffd\ufffd")"}, // encoded surrogate
      {"\xF0\x9F\x98\x80", "\"\xF0\x9F\x98\x80\""},
  };
  // The expected text labels each failing case, since the input may hold unprintable bytes.
  for (const auto& c : cases) EXPECT_EQ(Escape(c.input), c.expected) << c.expected;
}

// Lookup tries the exact key first and falls back to a case-insensitive match only when no exact
// key exists. So "token" takes "exact" despite the earlier "TOKEN", and "other" finds "Other".
TEST(JsonReader, CaseInsensitiveFallbackAfterExactMatch) {
  Json doc;
  std::string error;
  ASSERT_TRUE(Parse(R"({"TOKEN":"upper","token":"exact","Other":"x"})", doc, error));
  std::string token, other;
  // The second argument names the record type that appears in error messages, as in "field Rec.a".
  Reader(doc, "BrowserRedirectData", error).Text("token", token).Text("other", other);
  EXPECT_EQ(token, "exact");
  EXPECT_EQ(other, "x");
  EXPECT_TRUE(error.empty());
}

TEST(JsonReader, WrongTypeFailsTheDocumentNullAndMissingLeaveFields) {
  Json doc;
  std::string error;
  ASSERT_TRUE(Parse(R"({"a":5,"b":"kept","c":null,"e":{"x":1}})", doc, error));
  std::string a = "before", b, c = "unchanged", d = "untouched";
  std::optional<std::vector<std::string>> e;
  // A type mismatch records an error and leaves the field untouched, but later reads in the chain
  // still run, so "b" is filled after "a" failed. Null and missing keys are not errors and leave
  // the targets as they were. The object under "e" fills no list, and the error string still holds
  // the message for "a".
  Reader(doc, "Rec", error).Text("a", a).Text("b", b).Text("c", c).Text("d", d).TextList("e", e);
  EXPECT_EQ(error, "json: cannot unmarshal number into field Rec.a of type string");
  EXPECT_EQ(a, "before");
  EXPECT_EQ(b, "kept");
  EXPECT_EQ(c, "unchanged");
  EXPECT_EQ(d, "untouched");
  EXPECT_FALSE(e.has_value());
}

TEST(JsonReader, ByteStringsNullEmptyAndBadBase64) {
  Json doc;
  std::string error;
  ASSERT_TRUE(Parse(R"({"n":null,"e":"","v":"aGk=","bad":"aGk"})", doc, error));
  // n starts set so that reading null can be seen to clear it. An empty string gives a set but
  // empty value, unlike null.
  ByteString n = ByteString::FromText("old"), e, v, bad;
  Reader(doc, "Rec", error).Bytes("n", n).Bytes("e", e).Bytes("v", v);
  EXPECT_TRUE(error.empty());
  EXPECT_FALSE(n.isSet);
  EXPECT_TRUE(e.isSet && e.empty());
  EXPECT_EQ(v.text(), "hi");
  // A second Reader on the same error string reports the unpadded "aGk" at offset 3, just past its
  // three characters.
  Reader(doc, "Rec", error).Bytes("bad", bad);
  EXPECT_EQ(error, "illegal base64 data at input byte 3");
}

TEST(JsonReader, ParseErrorsNeverEchoTheInput) {
  const std::string secret = "sekrit-token-4f9a8b7c";
  // The inputs cover an unquoted value, an unterminated string, bare text and empty input. Each
  // must fail with a message containing no part of the input.
  const std::string inputs[] = {"{\"token\": " + secret + "}", "{\"token\": \"" + secret, secret, ""};
  for (const auto& input : inputs) {
    Json doc;
    std::string error;
    EXPECT_FALSE(Parse(input, doc, error));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(error.find("sekrit"), std::string::npos) << error;
  }
  Json doc;
  std::string error;
  // Input cut off inside an object reports end of input rather than an offset.
  EXPECT_FALSE(Parse("{\"a\":", doc, error));
  EXPECT_EQ(error, "unexpected end of JSON input");
}

// Found with the codec's fuzz target: writing back a document nested some
// hundred thousand levels deep overflowed the stack.
TEST(JsonReader, NestingIsBounded) {
  // For example, nested(3, '[', ']', "1") gives "[[[1]]]".
  auto nested = [](size_t depth, char open, char close, std::string_view inner) {
    return std::string(depth, open) + std::string(inner) + std::string(depth, close);
  };
  Json doc;
  std::string error;
  // kMaxDepth levels is the deepest document accepted. Copying it and writing it back must also
  // cope with that depth.
  ASSERT_TRUE(Parse(nested(kMaxDepth, '[', ']', ""), doc, error)) << error;
  Json copy = doc;
  Writer w;
  w.Value(copy);
  EXPECT_EQ(w.Text(), nested(kMaxDepth, '[', ']', ""));

  // Brackets inside strings do not count; escaped quotes do not end them.
  std::string inString = "[\"\\\"" + std::string(kMaxDepth + 1, '{') + "\"]";
  // The string holds an escaped quote followed by kMaxDepth + 1 braces. Parsing succeeds only if
  // all of them are read as string content.
  EXPECT_TRUE(Parse(inString, doc, error)) << error;

  // Offsets are the zero-based positions of the first bracket past the limit. With kMaxDepth + 1
  // brackets, that is index kMaxDepth. Inside {"a": the object already takes one level, so the
  // kMaxDepth-th bracket fails, at 5 + kMaxDepth - 1. With 500000 brackets the failure is at the
  // same index, before any deeper nesting is read.
  const struct {
    std::string text;
    size_t at;
  } cases[] = {
      {nested(kMaxDepth + 1, '[', ']', ""), kMaxDepth},
      {"{\"a\":" + nested(kMaxDepth, '[', ']', "1") + "}", 5 + kMaxDepth - 1},
      {nested(500000, '[', ']', ""), kMaxDepth},
  };
  for (const auto& c : cases) {
    EXPECT_FALSE(Parse(c.text, doc, error));
    EXPECT_EQ(error, "invalid character at offset " + std::to_string(c.at));
    // A failed parse leaves doc null rather than a partial tree.
    EXPECT_TRUE(doc.is_null());
  }
}

TEST(JsonReader, InvalidUtf8BecomesReplacementCharacter) {
  Json doc;
  std::string error;
  ASSERT_TRUE(Parse("{\"a\":\"x\xFFy\"}", doc, error));
  std::string a;
  Reader(doc, "Rec", error).Text("a", a);
  // The invalid byte is already replaced by the UTF-8 encoding of U+FFFD when Reader reads the
  // string.
  EXPECT_EQ(a, "x\xEF\xBF\xBDy");
}

TEST(JsonReader, TopLevelOfTheWrongKind) {
  Json doc;
  std::string error;
  ASSERT_TRUE(Parse("[1]", doc, error));
  Reader reader(doc, "EndPointsData", error);
  // A top-level array where an object is wanted fails at construction, before any field is read. A
  // null document is accepted and simply yields nothing.
  EXPECT_FALSE(reader.Ok());
  EXPECT_EQ(error, "json: cannot unmarshal array into value of type EndPointsData");
  std::string nullError;
  ASSERT_TRUE(Parse("null", doc, nullError));
  EXPECT_TRUE(Reader(doc, "EndPointsData", nullError).Ok());
}

// Object members keep their input order rather than being sorted, so "z" is still written before
// "a".
TEST(JsonRoundTrip, ParsedValuesAreWrittenInTheirOrder) {
  Json doc;
  std::string error;
  ASSERT_TRUE(Parse(R"({"z":1,"a":[true,null,"s"],"m":{"k":-5}})", doc, error));
  Writer w;
  w.Value(doc);
  EXPECT_EQ(w.Text(), R"({"z":1,"a":[true,null,"s"],"m":{"k":-5}})");
}

// EncodeStd pads to a multiple of four and uses the + and / alphabet.
TEST(Base64, StandardWithPaddingAndLineBreaks) {
  EXPECT_EQ(base64::EncodeStd(std::string_view("")), "");
  EXPECT_EQ(base64::EncodeStd(std::string_view("f")), "Zg==");
  EXPECT_EQ(base64::EncodeStd(std::string_view("fo")), "Zm8=");
  EXPECT_EQ(base64::EncodeStd(std::string_view("foo")), "Zm9v");
  EXPECT_EQ(base64::EncodeStd(std::string_view("\xfb\xff")), "+/8=");
  struct Case {
    const char* text;
    bool ok;
    const char* decoded;
  } cases[] = {{"Zm9v", true, "foo"},  {"Zm8=", true, "fo"},   {"Zg==", true, "f"},  {"Zm\r\n9v", true, "foo"},
               {"Zm8", false, ""},     {"Zg=", false, ""},    {"Z===", false, ""},   {"Zm9v!", false, ""},
               {"Zg==Zg==", false, ""}, {"-_8=", false, ""}, {"", true, ""}};
  // DecodeStd skips CR and LF, and empty input decodes to nothing. It rejects missing or short
  // padding, characters outside the alphabet (including the URL-safe - and _), and any data after
  // padding.
  for (const auto& c : cases) {
    SecureBytes out;
    EXPECT_EQ(base64::DecodeStd(c.text, out), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(AsText(out), c.decoded) << c.text;
    }
  }
}

TEST(Rfc3339, RoundTripsOffsetsFractionsAndTheZeroTime) {
  struct Case {
    const char* text;
    const char* written;
  } cases[] = {
      {"2026-03-01T10:20:30+02:00", "2026-03-01T10:20:30+02:00"},
      {"2026-03-01T10:20:30.5Z", "2026-03-01T10:20:30.5Z"},
      {"2026-03-01T10:20:30.123456789-05:30", "2026-03-01T10:20:30.123456789-05:30"},
      {"2026-03-01T10:20:30.500+00:00", "2026-03-01T10:20:30.5Z"},
      {"0001-01-01T00:00:00Z", "0001-01-01T00:00:00Z"},
      {"2024-02-29T23:59:59Z", "2024-02-29T23:59:59Z"},
      {"2000-02-29T12:00:00Z", "2000-02-29T12:00:00Z"},  // every 400th year is a leap year
  };
  for (const auto& c : cases) {
    Time t;
    ASSERT_TRUE(ParseRfc3339(c.text, t)) << c.text;
    // Formatting keeps the parsed offset. Fractions lose trailing zeros, and a +00:00 offset is
    // written as Z.
    EXPECT_EQ(FormatRfc3339(t), c.written);
  }
  // A default Time is the zero time and formats as year one.
  Time zero;
  EXPECT_TRUE(zero.IsZero());
  EXPECT_EQ(FormatRfc3339(zero), "0001-01-01T00:00:00Z");
  Time t;
  // The offset is subtracted: 02:00 at +02:00 is 00:00 UTC, which is Unix second 0.
  ASSERT_TRUE(ParseRfc3339("1970-01-01T02:00:00+02:00", t));
  EXPECT_EQ(t.unixSeconds, 0);
  // 1900 and 2100: a year divisible by 100 but not by 400 has no 29 February.
  for (const char* bad : {"2026-02-30T00:00:00Z", "1900-02-29T00:00:00Z", "2100-02-29T00:00:00Z",
                          "2026-03-01 10:20:30Z", "2026-03-01T10:20:30", "2026-03-01T10:20:30.Z",
                          "2026-03-01T10:20:30+0200", "x"}) {
    // Also rejected: a space in place of T, a missing zone, a dot with no digits, an offset
    // without a colon, and non-date text.
    EXPECT_FALSE(ParseRfc3339(bad, t)) << bad;
  }
}

}  // namespace
}  // namespace palvine::json
