/*
 * Encodes bytes as standard padded Base64 and decodes three variants: padded lenient, padded
 * strict and unpadded. The decoders skip CR and LF and gather sextets into a quantum, giving three
 * bytes per four characters. On failure they erase any partial output and report the offset of the
 * failing byte in the raw text.
 */
#include "common/utilities/base64.h"

#include <array>

namespace palvine::base64 {
namespace {

constexpr char kStdAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Maps each alphabet character to its index and every other byte to -1; the table is built at
// compile time into kStdDecode.
constexpr std::array<int8_t, 256> MakeDecodeTable(const char* alphabet) {
  std::array<int8_t, 256> table{};
  for (auto& v : table) v = -1;
  for (int i = 0; i < 64; ++i) table[static_cast<uint8_t>(alphabet[i])] = static_cast<int8_t>(i);
  return table;
}

constexpr auto kStdDecode = MakeDecodeTable(kStdAlphabet);

}  // namespace

// Each started group of three bytes gives four characters: "M" gives "TQ==", "Ma" gives "TWE=",
// and three bytes give four characters with no padding.
std::string EncodeStd(const uint8_t* data, size_t size) {
  std::string out;
  out.reserve((size + 2) / 3 * 4);
  size_t i = 0;
  for (; i + 2 < size; i += 3) {
    uint32_t v = (uint32_t{data[i]} << 16) | (uint32_t{data[i + 1]} << 8) | data[i + 2];
    out.push_back(kStdAlphabet[(v >> 18) & 63]);
    out.push_back(kStdAlphabet[(v >> 12) & 63]);
    out.push_back(kStdAlphabet[(v >> 6) & 63]);
    out.push_back(kStdAlphabet[v & 63]);
  }
  if (size - i == 1) {
    uint32_t v = uint32_t{data[i]} << 16;
    out.push_back(kStdAlphabet[(v >> 18) & 63]);
    out.push_back(kStdAlphabet[(v >> 12) & 63]);
    out.append("==");
  } else if (size - i == 2) {
    uint32_t v = (uint32_t{data[i]} << 16) | (uint32_t{data[i + 1]} << 8);
    out.push_back(kStdAlphabet[(v >> 18) & 63]);
    out.push_back(kStdAlphabet[(v >> 12) & 63]);
    out.push_back(kStdAlphabet[(v >> 6) & 63]);
    out.push_back('=');
  }
  return out;
}

namespace {

bool Decode(std::string_view text, SecureBytes& out, size_t* errorOffset, bool strict) {
  out.clear();
  out.reserve(text.size() / 4 * 3);
  uint32_t quantum = 0;
  int count = 0;    // sextets in the current quantum
  int padding = 0;  // "=" seen so far
  size_t lastData = 0;
  auto fail = [&](size_t at) {
    Erase(out);
    if (errorOffset) *errorOffset = at;
    return false;
  };
  for (size_t i = 0; i < text.size(); ++i) {
    uint8_t c = static_cast<uint8_t>(text[i]);
    if (c == '\r' || c == '\n') continue;
    if (c == '=') {
      // Padding may only complete a quantum of two or three sextets.
      if (count + padding < 2) return fail(i);
      ++padding;
      if (count + padding > 4) return fail(i);
      continue;
    }
    // Data after any "=" fails, so padding can only end the text: "QQ==" decodes, while "QQ=A"
    // fails at the A.
    if (padding > 0) return fail(i);
    int8_t v = kStdDecode[c];
    if (v < 0) return fail(i);
    quantum = (quantum << 6) | static_cast<uint32_t>(v);
    lastData = i;
    if (++count == 4) {
      out.push_back(static_cast<uint8_t>(quantum >> 16));
      out.push_back(static_cast<uint8_t>(quantum >> 8));
      out.push_back(static_cast<uint8_t>(quantum));
      quantum = 0;
      count = 0;
    }
  }
  // The padding must fill the last quantum to four, so "QQ=" fails at the end. Two sextets hold 12
  // bits, one byte plus 4 spare bits. Three hold 18 bits, two bytes plus 2 spare bits, which gives
  // the masks 0x0f and 0x03.
  if (padding > 0) {
    if (count + padding != 4) return fail(text.size());
    // Trailing bits are ignored, as the stores' original writer did; the
    // strict form wants them zero as RFC 4648 encoders write them.
    if (strict && (quantum & (count == 2 ? 0x0f : 0x03)) != 0) return fail(lastData);
    if (count == 2) {
      out.push_back(static_cast<uint8_t>(quantum >> 4));
    } else {
      out.push_back(static_cast<uint8_t>(quantum >> 10));
      out.push_back(static_cast<uint8_t>(quantum >> 2));
    }
  } else if (count != 0) {
    return fail(text.size());
  }
  return true;
}

}  // namespace

bool DecodeStd(std::string_view text, SecureBytes& out, size_t* errorOffset) {
  return Decode(text, out, errorOffset, false);
}

// A failure comes back as text, for example "illegal base64 data at input byte 3".
bool DecodeStdStrict(std::string_view text, SecureBytes& out, std::string& error) {
  size_t offset = 0;
  if (Decode(text, out, &offset, true)) return true;
  error = std::string(kIllegalData) + std::to_string(offset);
  return false;
}

// Works like Decode but without padding. Two leftover sextets give one byte ("TQ" gives "M") and
// three give two bytes. One sextet alone cannot form a byte and fails at its offset. Spare low
// bits are dropped unchecked, and the reserve adds 2 bytes for the partial group.
bool DecodeRawStd(std::string_view text, SecureBytes& out, size_t* errorOffset) {
  out.clear();
  out.reserve(text.size() / 4 * 3 + 2);
  uint32_t quantum = 0;
  int count = 0;
  size_t lastAt = 0;  // offset of the last sextet read
  for (size_t i = 0; i < text.size(); ++i) {
    uint8_t c = static_cast<uint8_t>(text[i]);
    if (c == '\r' || c == '\n') continue;
    int8_t v = kStdDecode[c];
    if (v < 0) {
      Erase(out);
      if (errorOffset) *errorOffset = i;
      return false;
    }
    lastAt = i;
    quantum = (quantum << 6) | static_cast<uint32_t>(v);
    if (++count == 4) {
      out.push_back(static_cast<uint8_t>(quantum >> 16));
      out.push_back(static_cast<uint8_t>(quantum >> 8));
      out.push_back(static_cast<uint8_t>(quantum));
      quantum = 0;
      count = 0;
    }
  }
  if (count == 1) {
    Erase(out);
    if (errorOffset) *errorOffset = lastAt;
    return false;
  }
  if (count == 2) {
    out.push_back(static_cast<uint8_t>(quantum >> 4));
  } else if (count == 3) {
    out.push_back(static_cast<uint8_t>(quantum >> 10));
    out.push_back(static_cast<uint8_t>(quantum >> 2));
  }
  return true;
}

}  // namespace palvine::base64
