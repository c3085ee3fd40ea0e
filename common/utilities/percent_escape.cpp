/*
 * Escapes URL parts byte by byte as "%" and two hex digits, or "+" for a blank in a query, and
 * undoes query escaping. PercentEscape does the work, and QueryEscape and PathEscape each fix
 * which bytes it keeps. WithQueryParameters chains both directions: it cuts the URL into base,
 * query and fragment, and unescapes the old parameters through QueryPart and QueryUnescape into a
 * map sorted by name. It then lets the new parameters override that map and escapes everything
 * again.
 */
#include "common/utilities/percent_escape.h"

#include <map>

namespace palvine {
namespace {

// Gives -1 for any byte that is not a hex digit, which QueryUnescape reads as a broken escape.
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The unescaped name or value of one query parameter; false when it does not
// read as one.
bool QueryPart(std::string_view text, std::string& out) {
  // The unescaped bytes go through a wiping buffer, and the error text is thrown away because a
  // bad piece is simply skipped.
  SecureBytes bytes;
  std::string error;
  if (!QueryUnescape(text, bytes, error)) return false;
  out.assign(AsText(bytes));
  return true;
}

}  // namespace

bool IsUnreservedByte(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
         c == '_' || c == '~';
}

bool IsPathSegmentByte(unsigned char c) {
  return IsUnreservedByte(c) || c == '$' || c == '&' || c == '+' || c == ':' || c == '=' || c == '@';
}

std::string PercentEscape(std::string_view text, PercentRules rules, KeptByte kept) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  // The output is at least as long as the input, and each escaped byte adds two more, up to three
  // times the input.
  out.reserve(text.size());
  for (char c : text) {
    auto byte = static_cast<unsigned char>(c);
    if (kept(byte)) {
      out.push_back(c);
    } else if (byte == ' ' && rules == PercentRules::kQuery) {
      // Only reached for a blank that `kept` refused, which holds for both predicates in this
      // file.
      out.push_back('+');
    } else {
      out.push_back('%');
      // The high nibble comes first: byte 0xE9 gives 'E' then '9', so "%E9"; a blank under kPath
      // gives "%20".
      out.push_back(kHex[byte >> 4]);
      out.push_back(kHex[byte & 0x0F]);
    }
  }
  return out;
}

std::string QueryEscape(std::string_view text) { return PercentEscape(text, PercentRules::kQuery, IsUnreservedByte); }

std::string PathEscape(std::string_view text) { return PercentEscape(text, PercentRules::kPath, IsPathSegmentByte); }

bool QueryUnescape(std::string_view text, SecureBytes& out, std::string& error) {
  // Cleared first, which wipes any earlier secret, so both success and failure start from an empty
  // buffer.
  Erase(out);
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '+') {
      out.push_back(' ');
    } else if (c == '%') {
      // A "%" too close to the end reads as -1: in "a%2" the low digit is missing, so the call
      // fails with offset 1. "%41" gives 4*16+1 = 65, 'A'.
      int high = i + 1 < text.size() ? HexValue(text[i + 1]) : -1;
      int low = i + 2 < text.size() ? HexValue(text[i + 2]) : -1;
      if (high < 0 || low < 0) {
        Erase(out);
        error = "invalid URL escape at offset " + std::to_string(i);
        return false;
      }
      out.push_back(static_cast<uint8_t>(high * 16 + low));
      // Skips the two digits; the loop's own ++i steps past the second.
      i += 2;
    } else {
      out.push_back(static_cast<uint8_t>(c));
    }
  }
  return true;
}

std::string WithQueryParameters(std::string_view url,
                                const std::vector<std::pair<std::string, std::string>>& parameters) {
  // Everything from the first '#' is dropped; with no '#', find gives npos and the whole URL
  // stays.
  std::string_view rest = url.substr(0, url.find('#'));
  size_t mark = rest.find('?');
  std::string_view base = rest.substr(0, mark);
  // With no '?', the query is empty and no old parameters are kept.
  std::string_view query = mark == std::string_view::npos ? std::string_view() : rest.substr(mark + 1);

  // The URL's own parameters; pieces that do not read as one are dropped.
  std::map<std::string, std::vector<std::string>> values;
  while (!query.empty()) {
    size_t amp = query.find('&');
    std::string_view piece = query.substr(0, amp);
    query = amp == std::string_view::npos ? std::string_view() : query.substr(amp + 1);
    // Skips empty pieces such as the one between "&&", and any piece containing ';'.
    if (piece.empty() || piece.find(';') != std::string_view::npos) continue;
    size_t eq = piece.find('=');
    std::string name, value;
    if (!QueryPart(piece.substr(0, eq), name)) continue;
    // A piece with no '=' keeps its name with an empty value, so "a" comes back as "a=".
    if (eq != std::string_view::npos && !QueryPart(piece.substr(eq + 1), value)) continue;
    values[name].push_back(std::move(value));
  }
  // Replaces the whole list of earlier values for that name; if a name appears twice in
  // `parameters`, the later one wins.
  for (const auto& [name, value] : parameters) values[name] = {value};

  std::string out(base);
  // The '?' is written even when no parameters remain.
  out.push_back('?');
  bool first = true;
  for (const auto& [name, list] : values) {
    for (const std::string& value : list) {
      if (!first) out.push_back('&');
      first = false;
      out.append(QueryEscape(name)).append("=").append(QueryEscape(value));
    }
  }
  return out;
}

}  // namespace palvine
