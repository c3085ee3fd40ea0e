#pragma once
// Base64 in the variants the engine reads and writes. Hand-written: OpenSSL's
// decoder neither skips line breaks nor reports the padding faults the way the
// stored records and the service answers require.

#include <string>
#include <string_view>

#include "common/utilities/secure_bytes.h"

namespace palvine::base64 {

// Standard alphabet, "=" padding.
std::string EncodeStd(const uint8_t* data, size_t size);
inline std::string EncodeStd(std::string_view bytes) {
  return EncodeStd(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}
inline std::string EncodeStd(const SecureBytes& bytes) { return EncodeStd(bytes.data(), bytes.size()); }

// Standard alphabet with "=" padding as stored records hold it; CR and LF are
// skipped. Fails on any other character or missing padding. On failure `out` is left empty and `errorOffset` names the first bad byte.
bool DecodeStd(std::string_view text, SecureBytes& out, size_t* errorOffset = nullptr);

// Prefix of the decoders' error text; the offset of the first bad byte follows.
inline constexpr std::string_view kIllegalData = "illegal base64 data at input byte ";

// Standard alphabet with "=" padding for EST answers: CR and LF are skipped,
// anything else outside the alphabet, missing padding and non-zero bits left
// over in the last quantum fail. On failure `out` is left empty and `error`
// holds kIllegalData and the offset.
bool DecodeStdStrict(std::string_view text, SecureBytes& out, std::string& error);

// Standard alphabet without "=" padding, read leniently as provisioning links
// carry it: CR and LF are skipped and the unused low bits of the last
// character may hold anything. Fails on any other character ("=" included)
// or on one lone character after the last group of four; `errorOffset` then
// names the offending byte and `out` is left empty.
bool DecodeRawStd(std::string_view text, SecureBytes& out, size_t* errorOffset = nullptr);

}  // namespace palvine::base64
