/*
 * Reads the machine's identity files and the user database to describe this machine: single-word
 * readings of kernel and vendor files, path-escaped raw readings of the model and device name, key
 * lookups in os-release, and the machine id shaped as a UUID. BuildUserAgent calls each reader
 * once per call and joins their results, so every identity file is read again each time. Every
 * identity path is passed through SystemPath, whose root and the login-name override live in one
 * process-wide TestOverrides changed only by the identity_for_testing switches. generateRandomhex
 * and DecimalToHex are standalone text helpers; the first also supplies the fallback UUID.
 */
#include "common/utilities/device_identity.h"

#include <fcntl.h>
#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <mutex>
#include <optional>
#include <vector>

#include "common/logger/log.h"
#include "common/utilities/device_identity_for_testing.h"
#include "common/utilities/errors.h"
#include "common/utilities/file_io.h"
#include "common/utilities/go_rand.h"
#include "common/utilities/percent_escape.h"

#ifndef PALVINE_VERSION
#error "PALVINE_VERSION must be defined by the build"
#endif

namespace palvine {
namespace {

// Process-wide switches read by SystemPath and GetCurrentUserName; an empty root and an empty
// optional mean the real paths and the real user lookup.
struct TestOverrides {
  std::string root;
  std::optional<std::string> loginName;
};

// Allocated on first use and never destroyed, so readers running during process exit still find
// it.
TestOverrides& Overrides() {
  static TestOverrides* overrides = new TestOverrides();
  return *overrides;
}

// Plain prefixing: with root "/tmp/t", kMachineIdPath becomes "/tmp/t/etc/machine-id"; with the
// empty root the path is unchanged.
std::string SystemPath(std::string_view path) { return Overrides().root + std::string(path); }

// Strips every leading and every trailing double quote, not one matched pair: ""x" becomes x, and
// a value made only of quotes becomes empty.
std::string_view TrimQuotes(std::string_view text) {
  while (!text.empty() && text.front() == '"') text.remove_prefix(1);
  while (!text.empty() && text.back() == '"') text.remove_suffix(1);
  return text;
}

// Always yields at least one piece: "" gives one empty piece, "a=b=c" gives a, b and c, and a
// trailing separator gives a final empty piece.
std::vector<std::string_view> Split(std::string_view text, char separator) {
  std::vector<std::string_view> pieces;
  size_t start = 0;
  for (;;) {
    size_t at = text.find(separator, start);
    if (at == std::string_view::npos) {
      pieces.push_back(text.substr(start));
      return pieces;
    }
    pieces.push_back(text.substr(start, at - start));
    start = at + 1;
  }
}

// Escaped, read-raw identity file (model family, device name).
bool ReadRawEscaped(std::string_view path, std::string& out) {
  std::string content, error;
  if (!ReadSystemFile(SystemPath(path), content, error)) {
    log::Error(std::string(kCouldNotLocateFile) + error);
    return false;
  }
  // Unlike ReadPropertyFromFile, newlines and spaces are kept and only escaped, so the caller gets
  // the content whole.
  out = PathEscape(content);
  return true;
}

// White space as Unicode defines it (the decimal check treats a text of
// no-break spaces like one of blanks).
bool IsBlankOnly(std::string_view text) {
  size_t i = 0;
  while (i < text.size()) {
    // ASCII blanks are space and tab through carriage return; any other byte must begin a two- or
    // three-byte UTF-8 sequence naming one of the space characters listed below, or the text is
    // not blank. An empty text counts as blank.
    auto c = static_cast<uint8_t>(text[i]);
    if (c == ' ' || (c >= '\t' && c <= '\r')) {
      ++i;
      continue;
    }
    uint32_t cp = 0;
    size_t len = 0;
    if ((c & 0xE0) == 0xC0) {
      cp = c & 0x1F;
      len = 2;
    } else if ((c & 0xF0) == 0xE0) {
      cp = c & 0x0F;
      len = 3;
    } else {
      return false;
    }
    // A sequence cut off by the end of the text is not blank; continuation bytes contribute their
    // low six bits only.
    if (i + len > text.size()) return false;
    for (size_t k = 1; k < len; ++k) cp = (cp << 6) | (static_cast<uint8_t>(text[i + k]) & 0x3F);
    bool space = cp == 0x85 || cp == 0xA0 || cp == 0x1680 || (cp >= 0x2000 && cp <= 0x200A) || cp == 0x2028 ||
                 cp == 0x2029 || cp == 0x202F || cp == 0x205F || cp == 0x3000;
    if (!space) return false;
    i += len;
  }
  return true;
}

}  // namespace

namespace identity_for_testing {
void SetRoot(std::string root) { Overrides().root = std::move(root); }
void SetLoginName(std::optional<std::string> name) { Overrides().loginName = std::move(name); }
}  // namespace identity_for_testing

// Example: "ab c\n" becomes "ab_c"; tabs and carriage returns stay as they are.
std::string ConvertToSingleWord(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    if (c == '\n') continue;
    out.push_back(c == ' ' ? '_' : c);
  }
  return out;
}

std::string ReadPropertyFromFile(std::string_view path) {
  std::string content, error;
  if (!ReadSystemFile(std::string(path), content, error)) {
    log::Error(std::string(kCouldNotLocateFile) + error);
    return {};
  }
  return ConvertToSingleWord(content);
}

bool GetUniqueMachineId(std::string& id, std::string& error) {
  // An unreadable or empty first file falls through to the second; each unreadable file logs its
  // own ERRO line before the error text is set here.
  id = ReadPropertyFromFile(SystemPath(kMachineIdPath));
  if (id.empty()) id = ReadPropertyFromFile(SystemPath(kDbusMachineIdPath));
  if (id.empty()) {
    error = kNoMachineId;
    return false;
  }
  return true;
}

std::string GetUUID() {
  std::string id, error;
  if (!GetUniqueMachineId(id, error)) {
    log::Error(kFailedMachineId);
    // Never freed: a background add may still ask during process exit.
    static std::mutex* mutex = new std::mutex();
    static std::string* fallback = nullptr;
    // The mutex makes the first caller draw the random part and every later caller, on any thread,
    // get that same text.
    std::lock_guard lock(*mutex);
    if (fallback == nullptr) {
      fallback = new std::string(std::string(kFallbackUuidPrefix) + generateRandomhex(kFallbackUuidRandomHex));
    }
    return *fallback;
  }
  // A 32-character id is cut 8-4-4-4-12, as in aaaaaaaa-bbbb-cccc-dddd-eeeeeeeeeeee; an id of 20
  // to 31 characters gets a shorter last group.
  if (id.size() < 20) return id;
  return id.substr(0, 8) + "-" + id.substr(8, 4) + "-" + id.substr(12, 4) + "-" + id.substr(16, 4) + "-" +
         id.substr(20);
}

std::string GetOsID(std::string_view key) {
  std::string content, error;
  if (!ReadSystemFile(SystemPath(kOsReleasePath), content, error)) {
    log::Error(std::string(kCouldNotLocateOsRelease) + error);
    return {};
  }
  // Each line is split on every '=' and only the first two pieces are used, so a value containing
  // '=' is returned up to that sign; lines without '=', such as the empty last one, are skipped.
  for (std::string_view line : Split(content, '\n')) {
    std::vector<std::string_view> pieces = Split(line, '=');
    if (pieces.size() < 2) continue;
    if (TrimQuotes(pieces[0]) == key) return std::string(TrimQuotes(pieces[1]));
  }
  log::Error(std::string(kCouldNotFind) + std::string(key) + std::string(kFromOsRelease));
  return {};
}

std::string GetKernelName() { return ReadPropertyFromFile(SystemPath(kKernelNamePath)); }
std::string GetKernelVersion() { return ReadPropertyFromFile(SystemPath(kKernelReleasePath)); }
std::string GetManufacturerName() { return ReadPropertyFromFile(SystemPath(kSysVendorPath)); }

std::string GetManufacturerModel() {
  std::string escaped;
  return ReadRawEscaped(kProductFamilyPath, escaped) ? escaped : std::string();
}

std::string GetDeviceName() {
  std::string escaped;
  // Three outcomes: an unreadable file gives kUnidentifiedDevice, an empty file kEmptyDeviceName,
  // anything else its escaped content.
  if (!ReadRawEscaped(kProductNamePath, escaped)) return std::string(kUnidentifiedDevice);
  return escaped.empty() ? std::string(kEmptyDeviceName) : escaped;
}

std::string BuildUserAgent() {
  std::string osName = GetOsID("NAME");
  std::string osVersion = GetOsID("VERSION_ID");
  std::string kernelName = GetKernelName();
  std::string kernelRelease = GetKernelVersion();
  std::string manufacturer = GetManufacturerName();
  std::string model = GetManufacturerModel();
  std::string uuid = GetUUID();
  std::string device = GetDeviceName();

  // Each pair is joined with '/' and pairs with spaces; an empty reading leaves its side of the
  // slash empty rather than dropping the pair.
  std::string text;
  text.append(kProductToken).append("/").append(PALVINE_VERSION);
  text.append(" ").append(osName).append("/").append(osVersion);
  text.append(" ").append(kernelName).append("/").append(kernelRelease);
  text.append(" ").append(manufacturer).append("/").append(model);
  text.append(" ").append(device).append("/").append(uuid);
  return text;
}

std::string generateRandomhex(int n) {
  if (n <= 0) return {};
  // Rounds up to whole bytes: n = 27 draws 14 bytes, yields 28 hex characters, and the resize
  // below keeps the first 27.
  size_t count = static_cast<size_t>(n + 1) / 2;
  std::vector<uint8_t> bytes(count);
  size_t got = gorand::Read(bytes.data(), bytes.size());
  // A short draw gives the empty text rather than fewer characters.
  if (got < count) {
    log::Error(kRandomHexShort);
    return {};
  }
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(count * 2);
  for (uint8_t b : bytes) {
    out.push_back(kHex[b >> 4]);
    out.push_back(kHex[b & 15]);
  }
  out.resize(static_cast<size_t>(n));
  return out;
}

std::string GetCurrentUserName() {
  if (const auto& name = Overrides().loginName) return *name;
  uid_t uid = getuid();
  // sysconf may report no limit (-1), hence the 16384-byte start.
  long suggested = sysconf(_SC_GETPW_R_SIZE_MAX);
  std::vector<char> buffer(suggested > 0 ? static_cast<size_t>(suggested) : 16384);
  for (;;) {
    passwd entry{};
    passwd* found = nullptr;
    int rc = getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found);
    // ERANGE means the entry did not fit: the buffer doubles while below 1 MiB, and an ERANGE at
    // that size is reported as a lookup failure.
    if (rc == ERANGE && buffer.size() < (1u << 20)) {
      buffer.resize(buffer.size() * 2);
      continue;
    }
    if (rc != 0) {
      log::Error("user: lookup userid " + std::to_string(uid) + ": " + ErrnoText(rc));
      return {};
    }
    // rc 0 with no entry means the user id has no name in the database.
    if (found == nullptr) {
      log::Error("user: unknown userid " + std::to_string(uid));
      return {};
    }
    return found->pw_name;
  }
}

bool DecimalToHex(std::string_view decimal, std::string& hex, std::string& error) {
  hex.clear();
  // Checked before the sign, so "" and a text of only spaces report kEmptyDecimal; spaces around
  // digits still fail as invalid.
  if (IsBlankOnly(decimal)) {
    error = kEmptyDecimal;
    return false;
  }
  std::string_view digits = decimal;
  bool negative = false;
  // One optional sign: "+7" gives 7, while "-" or "+" alone leave no digits and are invalid.
  if (!digits.empty() && (digits.front() == '+' || digits.front() == '-')) {
    negative = digits.front() == '-';
    digits.remove_prefix(1);
  }
  bool valid = !digits.empty();
  for (char c : digits) valid = valid && c >= '0' && c <= '9';
  if (!valid) {
    error = std::string(kInvalidDecimal) + std::string(decimal);
    return false;
  }

  // Magnitude in 32-bit limbs, least significant first.
  std::vector<uint32_t> limbs;
  // One step per digit, value = value * 10 + digit, carried across the limbs; "4294967296" ends as
  // limbs {0, 1}.
  for (char c : digits) {
    uint64_t carry = static_cast<uint64_t>(c - '0');
    for (uint32_t& limb : limbs) {
      uint64_t v = uint64_t{limb} * 10 + carry;
      limb = static_cast<uint32_t>(v);
      carry = v >> 32;
    }
    if (carry != 0) limbs.push_back(static_cast<uint32_t>(carry));
  }
  while (!limbs.empty() && limbs.back() == 0) limbs.pop_back();
  // Any zero, including "-0", gives "0" without a sign.
  if (limbs.empty()) {
    hex = "0";
    return true;
  }

  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  // Each limb gives eight hex digits, most significant limb first: {0, 1} becomes
  // 0000000100000000, and the cut at the first non-zero digit leaves 100000000; "-255" gives
  // "-FF".
  for (size_t i = limbs.size(); i-- > 0;) {
    for (int shift = 28; shift >= 0; shift -= 4) out.push_back(kHex[(limbs[i] >> shift) & 15]);
  }
  size_t first = out.find_first_not_of('0');
  hex = (negative ? "-" : "") + out.substr(first);
  return true;
}

}  // namespace palvine
