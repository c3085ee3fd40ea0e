#pragma once
// The engine's one JSON codec. Parsing goes through nlohmann-json; writing is
// our own because the documents need escaping and layout that dump() cannot
// give (HTML-safe escapes, one-space line prefix, per-byte U+FFFD).
// Parsed values and written texts live in wiping buffers: they carry tokens.

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/utilities/rfc3339.h"
#include "common/utilities/secure_bytes.h"

namespace palvine::json {

using SecureString = palvine::SecureString;
using Json = nlohmann::basic_json<nlohmann::ordered_map, std::vector, SecureString, bool, std::int64_t,
                                  std::uint64_t, double, CleansingAllocator>;

// A byte string as the records hold it: never set (written null) or set,
// possibly empty (written as base64 text).
struct ByteString {
  SecureBytes bytes;
  bool isSet = false;

  ByteString() = default;
  explicit ByteString(SecureBytes value) : bytes(std::move(value)), isSet(true) {}
  static ByteString FromText(std::string_view text) { return ByteString(ToSecureBytes(text)); }
  bool empty() const { return bytes.empty(); }
  std::string_view text() const { return AsText(bytes); }
  void Set(SecureBytes value) {
    Erase(bytes);
    bytes = std::move(value);
    isSet = true;
  }
  void Reset() {
    Erase(bytes);
    isSet = false;
  }
  bool operator==(const ByteString& other) const { return isSet == other.isSet && bytes == other.bytes; }
};

// ---- writing ----

enum class Style { Compact, Indented };

// Appends a JSON string literal for `text` (quotes included).
void AppendEscaped(std::string_view text, SecureBytes& out);
std::string Escape(std::string_view text);

// Streaming writer. In the indented style every line after the first starts
// with one space plus one space per depth; empty containers stay "[]" / "{}".
class Writer {
 public:
  explicit Writer(Style style = Style::Compact) : style_(style) {}

  Writer& BeginObject();
  Writer& EndObject();
  Writer& BeginArray();
  Writer& EndArray();
  Writer& Key(std::string_view key);

  Writer& String(std::string_view value);
  Writer& Bool(bool value);
  Writer& Int(int64_t value);
  Writer& Uint(uint64_t value);
  Writer& Null();
  Writer& Bytes(const ByteString& value);  // base64 or null
  Writer& TimeValue(const Time& value);    // RFC 3339
  Writer& Value(const Json& value);        // any parsed value, members in their order
  Writer& EmptyObject();                   // "{}"

  // Key(k) followed by the value.
  Writer& Field(std::string_view key, std::string_view value) { return Key(key).String(value); }
  Writer& Field(std::string_view key, const char* value) { return Key(key).String(value); }
  Writer& Field(std::string_view key, bool value) { return Key(key).Bool(value); }
  Writer& Field(std::string_view key, int64_t value) { return Key(key).Int(value); }
  Writer& Field(std::string_view key, const ByteString& value) { return Key(key).Bytes(value); }
  Writer& Field(std::string_view key, const Time& value) { return Key(key).TimeValue(value); }

  std::string Text() const { return std::string(AsText(out_)); }
  SecureBytes TakeBytes() { return std::move(out_); }

 private:
  struct Level {
    bool isObject;
    bool empty = true;
  };
  void BeforeValue();
  void NewLine(size_t depth);

  Style style_;
  SecureBytes out_;
  std::vector<Level> stack_;
  bool afterKey_ = false;
};

// ---- reading ----

// Nesting deeper than this fails a document: walks of a parsed value (the
// writer's Value, copies, comparisons) recurse once per level, and no record
// nests more than a few levels.
inline constexpr size_t kMaxDepth = 1000;

// Parses a document. Invalid UTF-8 is replaced by U+FFFD (one per bad byte)
// first. The error names position and kind only, never the input.
bool Parse(std::string_view text, Json& out, std::string& error);

// Key lookup: exact first, then ignoring ASCII letter case. Null when missing.
const Json* Find(const Json& object, std::string_view key);

const char* KindName(const Json& value);

// Decodes one record from a parsed value with the rules every stored and
// received record shares: a missing key or null leaves the field as it is;
// a value of the wrong type records an error and fails the whole document,
// while the remaining fields are still read.
class Reader {
 public:
  Reader(const Json& value, std::string_view recordName, std::string& error);

  bool IsObject() const { return object_ != nullptr; }
  bool Ok() const { return error_.empty(); }

  Reader& Text(std::string_view key, std::string& out);
  Reader& Text(std::string_view key, SecureString& out);
  Reader& NullableText(std::string_view key, std::optional<std::string>& out);
  Reader& Bool(std::string_view key, bool& out);
  Reader& Int(std::string_view key, int64_t& out);
  Reader& Uint32(std::string_view key, uint32_t& out);
  Reader& Bytes(std::string_view key, ByteString& out);
  Reader& TimeValue(std::string_view key, Time& out);
  Reader& TextList(std::string_view key, std::optional<std::vector<std::string>>& out);
  // The raw member (nullptr when missing or null) for nested records.
  const Json* Member(std::string_view key);

  template <class T, class DecodeFn>
  Reader& Object(std::string_view key, T& out, DecodeFn decode) {
    if (const Json* v = Member(key)) {
      if (!v->is_object()) {
        TypeError(key, *v, "object");
      } else {
        decode(*v, out, error_);
      }
    }
    return *this;
  }

  template <class T, class DecodeFn>
  Reader& List(std::string_view key, std::optional<std::vector<T>>& out, DecodeFn decode) {
    const Json* v = Find(key);
    if (v == nullptr) return *this;
    if (v->is_null()) {
      out.reset();
      return *this;
    }
    if (!v->is_array()) {
      TypeError(key, *v, "array");
      return *this;
    }
    out.emplace();
    for (const Json& element : *v) {
      T item{};
      decode(element, item, error_);
      out->push_back(std::move(item));
    }
    return *this;
  }

  void TypeError(std::string_view key, const Json& value, std::string_view expected);

 private:
  const Json* Find(std::string_view key) const;
  std::string_view record_;
  std::string& error_;
  const Json* object_ = nullptr;
};

// Error text for a document whose top level has the wrong kind.
std::string TopLevelError(const Json& value, std::string_view recordName);

}  // namespace palvine::json
