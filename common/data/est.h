#pragma once
// EST (RFC 7030) enrollment: the CA certificates (cacerts), the CSR attributes
// (csrattrs) and the device certificate (simpleenroll), written into the
// working profile.

#include <openssl/evp.h>

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "common/utilities/rfc3339.h"
#include "common/utilities/secure_bytes.h"

namespace palvine {

// Operation names appended to an est_endpoint as they are (no "/" between).
inline constexpr std::string_view kCACertsOperation = "cacerts";
inline constexpr std::string_view kCSRAttrsOperation = "csrattrs";
inline constexpr std::string_view kSimpleEnrollOperation = "simpleenroll";

inline constexpr std::string_view kBearerPrefix = "Bearer ";
inline constexpr std::string_view kPkcs10ContentType = "application/pkcs10";

// Log texts.
inline constexpr std::string_view kCouldNotParseCACertificates = "Could not parse CA certificates: ";
inline constexpr std::string_view kCACertificateThumbprint = "CA Certificate Thumbprint :";
inline constexpr std::string_view kDeviceCertificateThumbprint = "Device Certificate Thumbprint :";
inline constexpr std::string_view kCouldntFetchCSRAttributes =
    "Couldn't fetch CSR Attributes from the server. Using default values.";
inline constexpr std::string_view kCouldNotGenerateCSR = "Could not Generate CSR: ";
inline constexpr std::string_view kCouldNotParseCertificateData = "Could not parse certificate  data : ";
inline constexpr std::string_view kResponseBodyForCsrattr = "Response Body for csrattr :";
// Written to standard output, not to the log.
inline constexpr std::string_view kErrorReadingBody = "Error reading body";

// Causes of our own (the others are the base64 decoder's and OpenSSL's).
inline constexpr std::string_view kNotSignedData = "pkcs7: the answer is not a SignedData message";
inline constexpr std::string_view kNoCertificate = "the answer holds no certificate";
inline constexpr std::string_view kNoCertificateForGeneratedKey =
    "no certificate in the answer matches the generated key";

// A certs-only answer turned into the form the profile keeps.
struct CertificateBundle {
  SecureBytes pem;                    // one "CERTIFICATE" block per certificate, in the answer's order
  std::array<uint8_t, 32> digest{};   // SHA-256 of `pem`
  Time expiry;                        // device certificate only: its notAfter, UTC
};

// Standard base64 of the digest (44 characters).
std::string Thumbprint(const std::array<uint8_t, 32>& digest);

// Strict base64 (CR and LF skipped), then a PKCS#7 SignedData in DER or BER
// whose certificate set is taken without verifying anything. An empty set
// gives an empty bundle.
bool ProcessCACertificateData(std::string_view body, CertificateBundle& out, std::string& error);
// The same for an enrollment answer, which must hold the certificate issued
// for `publicKey`; the expiry is that certificate's.
bool ProcessUserCertificateData(std::string_view body, const EVP_PKEY* publicKey, CertificateBundle& out,
                                std::string& error);

// GET est_endpoint + "csrattrs" with the User-Agent only; true with the body
// on status 200. A 401 does not mark the working profile.
bool GetCSRAttributes(std::string& body);

// cacerts into the working profile's CA text and thumbprint.
bool DownloadAndSaveCertificates();
// CSR attributes, key pair and request, simpleenroll with the bearer token of
// the first configuration (wired, Passpoint, wireless) naming an EST server,
// and on success the certificate, key, password, thumbprint and times in the
// working profile with its authentication-failed mark cleared.
bool DownloadCertificateUsingEST();

}  // namespace palvine
