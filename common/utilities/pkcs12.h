#pragma once
// PKCS#12 file of an EC device key, its certificate and the network's CA, as
// the local network service installs it, and the device certificate found
// among the enrollment's certificates by its key.

#include <string>
#include <string_view>

#include "common/utilities/secure_bytes.h"

namespace palvine {

inline constexpr std::string_view kFailedToParsePrivateKey = "Failed to parse private key: ";
inline constexpr std::string_view kFailedToParseCertificate = "Failed to parse certificate: ";
inline constexpr std::string_view kFailedToParseCACertificate = "Failed to parse CA certificate: ";
// Written to standard output with a blank and the cause when encoding fails.
inline constexpr std::string_view kFailedToCreatePKCS12 = "Failed to create PKCS12 file:";

// Causes of our own (the others are OpenSSL's texts).
inline constexpr std::string_view kNoPemBlock = "no PEM block found";
inline constexpr std::string_view kNoCertificateForPrivateKey = "no certificate matches the private key";

inline constexpr int kPKCS12Iterations = 2048;
inline constexpr int kPKCS12SaltLength = 16;

// Packs the first PEM block of `keyPem` (a SEC 1 EC key), the certificate of
// `certificatePem` whose public key matches it, and the first certificate of
// `caPem` under `password`: certificates (device first) in a PBES2/AES-256-CBC
// encrypted safe, the key in a shrouded key bag, an HMAC-SHA-256 MAC; 2048
// iterations and 16-byte salts throughout. On failure `out` is empty and
// `error` holds the cause: for the three inputs the logged text
// (kFailedToParse… + cause), for the encoding the cause alone.
bool PKCS12Data(std::string_view keyPem, std::string_view certificatePem, std::string_view caPem,
                std::string_view password, SecureBytes& out, std::string& error);

// The PEM blocks of `certificatePem` with the device certificate (the one
// whose public key is that of `keyPem`, read with `password` when encrypted)
// moved to the front and the others after it in their order, each block's
// bytes unchanged. False when the key cannot be read or no certificate
// matches: `ordered` is then `certificatePem` as it is and `error` says why
// (kFailedToParsePrivateKey + cause, or kNoCertificateForPrivateKey).
bool DeviceCertificateFirst(std::string_view keyPem, std::string_view password, std::string_view certificatePem,
                            std::string& ordered, std::string& error);

}  // namespace palvine
