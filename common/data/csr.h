#pragma once
// The key pair, its password and the PKCS#10 certificate request of one
// enrollment.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "common/data/csr_attributes.h"
#include "common/utilities/openssl_ptr.h"
#include "common/utilities/secure_bytes.h"

namespace palvine {

inline constexpr std::string_view kCouldNotReadFromRand = "Could not read from rand : ";
inline constexpr std::string_view kCouldNotGenerateRandom = "Could not Generate Random : ";
inline constexpr std::string_view kGeneratingCSRWith = "Generating CSR with ";
inline constexpr std::string_view kSignatureAlgoIs = ". Signature Algo is : ";
inline constexpr std::string_view kUsingCurve = "Using Curve ";
inline constexpr std::string_view kCouldNotGenerateECDSAKeypair = "Could not Generate ECDSA keypair  : ";
inline constexpr std::string_view kCouldntConvertECPrivateKey = "Couldn't convert EC Private Key : ";
inline constexpr std::string_view kUsingRsaKeyLen = "Using rsaKeyLen : ";
inline constexpr std::string_view kCouldNotGenerateRSAKeypair = "Could not Generate RSA keypair  : ";
inline constexpr std::string_view kCouldntCreateCSR = "Couldn't create CSR : ";
inline constexpr std::string_view kUnexpectedErrorEncryptingPEM = "Unexpected error encryting PEM block:";

// Causes of our own (the others are OpenSSL's texts).
inline constexpr std::string_view kSignatureDoesNotMatchKey =
    "requested signature algorithm does not match the private key type";

inline constexpr std::string_view kCSRCommonName = "TZP-Test";
inline constexpr int kCSRPasswordLength = 32;
inline constexpr unsigned kRSAPublicExponent = 65537;

// Fills `size` bytes from a cryptographic source; on failure false and the cause.
using RandomSource = std::function<bool(uint8_t* out, size_t size, std::string& error)>;
bool OpenSSLRandom(uint8_t* out, size_t size, std::string& error);

// n characters of standard base64 (the first n of the encoding of n random
// bytes; never "="). Empty with `error` set when the source fails.
SecureBytes GenerateRandomPassword(int n, std::string& error, const RandomSource& random = OpenSSLRandom);

struct CSRData {
  std::string request;              // the DER request in standard base64, one line: the simpleenroll body
  std::vector<uint8_t> requestDer;  // the same request as DER
  SecureBytes privateKey;           // PEM: encrypted "RSA PRIVATE KEY" or plain "EC PRIVATE KEY"
  bool isEC = false;
  SecureBytes password;  // 32 characters; the RSA key's (and later the PKCS#12 file's) password
  bool ok = false;       // only when true are the other fields set
};

// Password, key pair, request and the stored form of the key for
// `attributes`. On failure every field is empty and ok is false; keys and
// unencrypted encodings are wiped on every path.
CSRData GenerateCSRData(const CSRAttributes& attributes, const RandomSource& random = OpenSSLRandom);

// The steps of GenerateCSRData, for the benchmark. They log nothing and
// report failures through `error`.
bool GenerateKeyPair(const CSRAttributes& attributes, ossl::PkeyPtr& key, std::string& error);
bool CreateCertificateRequest(EVP_PKEY* key, CSRSignatureAlgorithm algorithm, std::vector<uint8_t>& der,
                              std::string& error);

}  // namespace palvine
