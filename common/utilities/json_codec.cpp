/*
 * Implements the JSON codec in three parts: a Writer that streams compact or indented text into a
 * wiping byte buffer, a Parse that repairs UTF-8 and bounds nesting before nlohmann-json parses,
 * and a Reader that pulls typed fields out of a parsed object. Writing and parsing share
 * Utf8SequenceLength, so both sides replace each bad byte on its own. Writer keeps a stack of open
 * containers plus an afterKey_ flag, so each Key must sit inside an object and be followed by
 * exactly one value. Reader writes into a caller-owned error string that keeps only its first
 * message, and nested decoders given to Object and List share that string.
 */
#include "common/utilities/json_codec.h"

#include <cstdio>

#include "common/utilities/base64.h"

namespace palvine::json {
namespace {

// Length of the valid UTF-8 sequence at `i`, or 0 when the byte there does not
// start one (overlong forms, surrogates and values above U+10FFFF included).
size_t Utf8SequenceLength(std::string_view s, size_t i) {
  auto byte = [&](size_t k) { return static_cast<uint8_t>(s[k]); };
  uint8_t c = byte(i);
  if (c < 0x80) return 1;
  size_t need;
  uint8_t lo = 0x80, hi = 0xBF;
  // C0 and C1 could only start overlong two-byte forms, so the two-byte range starts at C2;
  // continuation bytes 80–BF and F5–FF reach the else branch.
  if (c >= 0xC2 && c <= 0xDF) {
    need = 1;
  } else if (c >= 0xE0 && c <= 0xEF) {
    need = 2;
    // Narrowing the second byte's range does the remaining checks: E0 needs A0 or above, ED stops
    // at 9F, F0 needs 90 or above and F4 stops at 8F.
    if (c == 0xE0) lo = 0xA0;
    if (c == 0xED) hi = 0x9F;
  } else if (c >= 0xF0 && c <= 0xF4) {
    need = 3;
    if (c == 0xF0) lo = 0x90;
    if (c == 0xF4) hi = 0x8F;
  } else {
    return 0;
  }
  // The last continuation byte sits at i + need and must be a valid index, so a sequence cut off
  // by the end of the text counts as invalid.
  if (i + need >= s.size()) return 0;
  uint8_t second = byte(i + 1);
  if (second < lo || second > hi) return 0;
  for (size_t k = 2; k <= need; ++k) {
    uint8_t b = byte(i + k);
    if (b < 0x80 || b > 0xBF) return 0;
  }
  return need + 1;
}

void Append(SecureBytes& out, std::string_view text) { out.insert(out.end(), text.begin(), text.end()); }

// Offset of the first bracket that opens a level past kMaxDepth, or npos.
size_t TooDeepAt(std::string_view text) {
  size_t depth = 0;
  bool inString = false, escaped = false;
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    // Brackets inside string literals do not count, and an escaped quote does not end the string.
    if (inString) {
      if (escaped) {
        escaped = false;
      } else if (c == '\\') {
        escaped = true;
      } else if (c == '"') {
        inString = false;
      }
    } else if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      // With kMaxDepth at 1000, a text of 1001 consecutive '[' returns offset 1000, the bracket
      // that opens level 1001.
      if (++depth > kMaxDepth) return i;
    } else if ((c == ']' || c == '}') && depth > 0) {
      --depth;
    }
  }
  return std::string_view::npos;
}

}  // namespace

void AppendEscaped(std::string_view s, SecureBytes& out) {
  static constexpr char kHex[] = "0123456789abcdef";
  out.push_back('"');
  size_t i = 0;
  while (i < s.size()) {
    uint8_t c = static_cast<uint8_t>(s[i]);
    if (c < 0x80) {
      switch (c) {
        case '"': Append(out, "\\\""); break;
        case '\\': Append(out, "\\\\"); break;
        case '\n': Append(out, "\\n"); break;
        case '\r': Append(out, "\\r"); break;
        case '\t': Append(out, "\\t"); break;
        case '\b': Append(out, "\\b"); break;
        case '\f': Append(out, "\\f"); break;
        case '<': Append(out, "\\u003c"); break;
        case '>': Append(out, "\\u003e"); break;
        case '&': Append(out, "\\u0026"); break;
        default:
          if (c < 0x20) {
            Append(out, "\\u00");
            out.push_back(static_cast<uint8_t>(kHex[c >> 4]));
            out.push_back(static_cast<uint8_t>(kHex[c & 0xF]));
          } else {
            out.push_back(c);
          }
      }
      ++i;
      continue;
    }
    size_t n = Utf8SequenceLength(s, i);
    if (n == 0) {
      Append(out, "\\ufffd");
      ++i;
      continue;
    }
    // E2 80 A8 and E2 80 A9 are U+2028 and U+2029, which JSON allows raw but JavaScript string
    // literals do not, so they are escaped; other valid sequences are copied as raw bytes.
    if (n == 3 && c == 0xE2 && static_cast<uint8_t>(s[i + 1]) == 0x80 &&
        (static_cast<uint8_t>(s[i + 2]) == 0xA8 || static_cast<uint8_t>(s[i + 2]) == 0xA9)) {
      Append(out, static_cast<uint8_t>(s[i + 2]) == 0xA8 ? "\\u2028" : "\\u2029");
    } else {
      out.insert(out.end(), s.begin() + static_cast<std::ptrdiff_t>(i), s.begin() + static_cast<std::ptrdiff_t>(i + n));
    }
    i += n;
  }
  out.push_back('"');
}

std::string Escape(std::string_view text) {
  SecureBytes out;
  AppendEscaped(text, out);
  return std::string(AsText(out));
}

// ---- Writer ----

void Writer::NewLine(size_t depth) {
  out_.push_back('\n');
  out_.push_back(' ');
  out_.insert(out_.end(), depth, ' ');
}

void Writer::BeforeValue() {
  // Key has already written the comma and newline for this value, so only the flag is cleared.
  if (afterKey_) {
    afterKey_ = false;
    return;
  }
  if (stack_.empty()) return;
  Level& level = stack_.back();
  // The comma goes before every member except the first, so no trailing comma is ever written.
  if (!level.empty) out_.push_back(',');
  level.empty = false;
  if (style_ == Style::Indented) NewLine(stack_.size());
}

Writer& Writer::Key(std::string_view key) {
  // stack_.back() is read unchecked, so Key needs an open container; Key writes its own separator
  // and sets afterKey_ so that the value after it skips BeforeValue's separator.
  Level& level = stack_.back();
  if (!level.empty) out_.push_back(',');
  level.empty = false;
  if (style_ == Style::Indented) NewLine(stack_.size());
  AppendEscaped(key, out_);
  out_.push_back(':');
  if (style_ == Style::Indented) out_.push_back(' ');
  afterKey_ = true;
  return *this;
}

Writer& Writer::BeginObject() {
  BeforeValue();
  out_.push_back('{');
  stack_.push_back({true});
  return *this;
}

Writer& Writer::BeginArray() {
  BeforeValue();
  out_.push_back('[');
  stack_.push_back({false});
  return *this;
}

Writer& Writer::EndObject() {
  bool wasEmpty = stack_.back().empty;
  stack_.pop_back();
  // The closer gets its own line at the parent's indent only when the container had members, which
  // keeps empty containers as {} or [].
  if (!wasEmpty && style_ == Style::Indented) NewLine(stack_.size());
  out_.push_back('}');
  return *this;
}

Writer& Writer::EndArray() {
  bool wasEmpty = stack_.back().empty;
  stack_.pop_back();
  if (!wasEmpty && style_ == Style::Indented) NewLine(stack_.size());
  out_.push_back(']');
  return *this;
}

Writer& Writer::EmptyObject() { return BeginObject().EndObject(); }

Writer& Writer::String(std::string_view value) {
  BeforeValue();
  AppendEscaped(value, out_);
  return *this;
}

Writer& Writer::Bool(bool value) {
  BeforeValue();
  Append(out_, value ? "true" : "false");
  return *this;
}

Writer& Writer::Int(int64_t value) {
  BeforeValue();
  Append(out_, std::to_string(value));
  return *this;
}

Writer& Writer::Uint(uint64_t value) {
  BeforeValue();
  Append(out_, std::to_string(value));
  return *this;
}

Writer& Writer::Null() {
  BeforeValue();
  Append(out_, "null");
  return *this;
}

Writer& Writer::Bytes(const ByteString& value) {
  // An unset value writes null while a set empty one writes "", and Reader::Bytes maps these back
  // to Reset and to an empty Set.
  if (!value.isSet) return Null();
  BeforeValue();
  out_.push_back('"');
  Append(out_, base64::EncodeStd(value.bytes));
  out_.push_back('"');
  return *this;
}

Writer& Writer::TimeValue(const Time& value) { return String(FormatRfc3339(value)); }

Writer& Writer::Value(const Json& value) {
  switch (value.type()) {
    case Json::value_t::object:
      BeginObject();
      // Members go out in the order the ordered_map keeps them, and each nested value recurses.
      for (auto it = value.begin(); it != value.end(); ++it) {
        Key(std::string_view(it.key().data(), it.key().size()));
        Value(it.value());
      }
      return EndObject();
    case Json::value_t::array:
      BeginArray();
      for (const Json& element : value) Value(element);
      return EndArray();
    case Json::value_t::string: {
      const auto& s = value.get_ref<const SecureString&>();
      return String(std::string_view(s.data(), s.size()));
    }
    case Json::value_t::boolean:
      return Bool(value.get<bool>());
    case Json::value_t::number_integer:
      return Int(value.get<int64_t>());
    case Json::value_t::number_unsigned:
      return Uint(value.get<uint64_t>());
    case Json::value_t::number_float: {
      BeforeValue();
      char buffer[32];
      // %.17g gives enough significant digits for a double to read back as the same value.
      std::snprintf(buffer, sizeof buffer, "%.17g", value.get<double>());
      Append(out_, buffer);
      return *this;
    }
    default:
      // Null and any kind not listed above are written as null.
      return Null();
  }
}

// ---- reading ----

bool Parse(std::string_view text, Json& out, std::string& error) {
  SecureString clean;
  clean.reserve(text.size());
  // Each bad byte becomes the three-byte U+FFFD encoding, so the offsets in later error messages
  // count positions in the repaired text, not the input.
  for (size_t i = 0; i < text.size();) {
    size_t n = Utf8SequenceLength(text, i);
    if (n == 0) {
      clean.append("\xEF\xBF\xBD");
      ++i;
    } else {
      clean.append(text.substr(i, n));
      i += n;
    }
  }
  // Depth is checked on the raw text first, so an over-nested document fails before nlohmann
  // builds it.
  if (size_t at = TooDeepAt(std::string_view(clean.data(), clean.size())); at != std::string_view::npos) {
    error = "invalid character at offset " + std::to_string(at);
    out = Json();
    return false;
  }
  try {
    out = Json::parse(clean.begin(), clean.end());
    return true;
  } catch (const Json::parse_error& e) {
    // Never e.what(): it quotes the input, and inputs carry tokens.
    if (e.byte >= clean.size() || clean.empty()) {
      // A position at or past the end of the text, or an empty text, is reported as input that
      // ended too soon.
      error = "unexpected end of JSON input";
    } else {
      error = "invalid character at offset " + std::to_string(e.byte);
    }
  } catch (const std::exception&) {
    error = "invalid JSON input";
  }
  // Each failure leaves out as a default null value, never a partly parsed one.
  out = Json();
  return false;
}

// Only A–Z are folded, so any other byte must match exactly; the lengths are compared before any
// folding.
static bool EqualFoldAscii(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

const Json* Find(const Json& object, std::string_view key) {
  if (!object.is_object()) return nullptr;
  const Json* folded = nullptr;
  for (auto it = object.begin(); it != object.end(); ++it) {
    std::string_view name(it.key().data(), it.key().size());
    // An exact match returns at once, even when a folded match came before it; otherwise the first
    // folded match wins, so looking up name with keys Name and NAME gives Name's value.
    if (name == key) return &it.value();
    if (folded == nullptr && EqualFoldAscii(name, key)) folded = &it.value();
  }
  return folded;
}

const char* KindName(const Json& value) {
  switch (value.type()) {
    case Json::value_t::object: return "object";
    case Json::value_t::array: return "array";
    case Json::value_t::string: return "string";
    case Json::value_t::boolean: return "bool";
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
    case Json::value_t::number_float: return "number";
    case Json::value_t::null: return "null";
    default: return "value";
  }
}

std::string TopLevelError(const Json& value, std::string_view recordName) {
  return std::string("json: cannot unmarshal ") + KindName(value) + " into value of type " + std::string(recordName);
}

Reader::Reader(const Json& value, std::string_view recordName, std::string& error)
    : record_(recordName), error_(error) {
  // A null document leaves object_ unset with no error, so every field read is a no-op; any other
  // non-object records an error only when none is held yet.
  if (value.is_object()) {
    object_ = &value;
  } else if (!value.is_null() && error_.empty()) {
    error_ = TopLevelError(value, recordName);
  }
}

const Json* Reader::Find(std::string_view key) const { return object_ ? json::Find(*object_, key) : nullptr; }

// Null is treated as missing, so the plain readers leave the field unchanged; NullableText, Bytes
// and List call Find instead so that an explicit null clears the field.
const Json* Reader::Member(std::string_view key) {
  const Json* v = Find(key);
  return (v == nullptr || v->is_null()) ? nullptr : v;
}

void Reader::TypeError(std::string_view key, const Json& value, std::string_view expected) {
  // Only the first error is kept; reading continues and later type errors are dropped.
  if (!error_.empty()) return;
  error_ = std::string("json: cannot unmarshal ") + KindName(value) + " into field " + std::string(record_) + "." +
           std::string(key) + " of type " + std::string(expected);
}

Reader& Reader::Text(std::string_view key, std::string& out) {
  if (const Json* v = Member(key)) {
    if (!v->is_string()) {
      TypeError(key, *v, "string");
    } else {
      const auto& s = v->get_ref<const SecureString&>();
      out.assign(s.data(), s.size());
    }
  }
  return *this;
}

Reader& Reader::Text(std::string_view key, SecureString& out) {
  if (const Json* v = Member(key)) {
    if (!v->is_string()) {
      TypeError(key, *v, "string");
    } else {
      out = v->get_ref<const SecureString&>();
    }
  }
  return *this;
}

Reader& Reader::NullableText(std::string_view key, std::optional<std::string>& out) {
  const Json* v = Find(key);
  if (v == nullptr) return *this;
  if (v->is_null()) {
    out.reset();
  } else if (!v->is_string()) {
    TypeError(key, *v, "string");
  } else {
    const auto& s = v->get_ref<const SecureString&>();
    out.emplace(s.data(), s.size());
  }
  return *this;
}

Reader& Reader::Bool(std::string_view key, bool& out) {
  if (const Json* v = Member(key)) {
    if (!v->is_boolean()) {
      TypeError(key, *v, "bool");
    } else {
      out = v->get<bool>();
    }
  }
  return *this;
}

Reader& Reader::Int(std::string_view key, int64_t& out) {
  if (const Json* v = Member(key)) {
    if (v->is_number_integer()) {
      out = v->get<int64_t>();
    } else if (v->is_number_unsigned() && v->get<uint64_t>() <= static_cast<uint64_t>(INT64_MAX)) {
      out = static_cast<int64_t>(v->get<uint64_t>());
    } else {
      TypeError(key, *v, "int64");
    }
  }
  return *this;
}

Reader& Reader::Uint32(std::string_view key, uint32_t& out) {
  if (const Json* v = Member(key)) {
    // Accepts whole numbers from 0 to UINT32_MAX: -1 fails the sign test, 4294967296 fails the
    // bound, and floats fail both kind tests.
    if ((v->is_number_unsigned() || v->is_number_integer()) && v->get<int64_t>() >= 0 &&
        v->get<uint64_t>() <= UINT32_MAX) {
      out = static_cast<uint32_t>(v->get<uint64_t>());
    } else {
      TypeError(key, *v, "uint32");
    }
  }
  return *this;
}

Reader& Reader::Bytes(std::string_view key, ByteString& out) {
  const Json* v = Find(key);
  if (v == nullptr) return *this;
  if (v->is_null()) {
    out.Reset();
    return *this;
  }
  if (!v->is_string()) {
    TypeError(key, *v, "[]uint8");
    return *this;
  }
  const auto& s = v->get_ref<const SecureString&>();
  SecureBytes decoded;
  size_t at = 0;
  // When decoding fails, the message gives the byte offset DecodeStd reports, and out keeps its
  // previous contents.
  if (!base64::DecodeStd(std::string_view(s.data(), s.size()), decoded, &at)) {
    if (error_.empty()) error_ = "illegal base64 data at input byte " + std::to_string(at);
    return *this;
  }
  out.Set(std::move(decoded));
  return *this;
}

Reader& Reader::TimeValue(std::string_view key, Time& out) {
  if (const Json* v = Member(key)) {
    if (!v->is_string()) {
      TypeError(key, *v, "time.Time");
      return *this;
    }
    const auto& s = v->get_ref<const SecureString&>();
    // Parsing into a temporary leaves out unchanged when the text is not RFC 3339.
    Time parsed;
    if (!ParseRfc3339(std::string_view(s.data(), s.size()), parsed)) {
      if (error_.empty()) error_ = "parsing time of field " + std::string(record_) + "." + std::string(key) + " as RFC 3339 failed";
      return *this;
    }
    out = parsed;
  }
  return *this;
}

Reader& Reader::TextList(std::string_view key, std::optional<std::vector<std::string>>& out) {
  // List replaces out with a new vector and pushes one item per element, so a null or wrong-typed
  // element still adds an empty string in its place.
  return List(key, out, [this, key](const Json& element, std::string& item, std::string&) {
    if (element.is_null()) return;
    if (!element.is_string()) {
      TypeError(key, element, "string");
      return;
    }
    const auto& s = element.get_ref<const SecureString&>();
    item.assign(s.data(), s.size());
  });
}

}  // namespace palvine::json
