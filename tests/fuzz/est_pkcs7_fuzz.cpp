// The EST answers: a CA-certificates body and an enrollment body (base64 of
// a certs-only PKCS#7). What is accepted must be a PEM bundle of certificates
// whose thumbprint covers exactly its bytes.
#include <openssl/evp.h>
#include <openssl/sha.h>

#include <cstring>

#include "common/data/est.h"
#include "tests/fuzz/fuzz_support.h"

using namespace palvine;

namespace {

EVP_PKEY* Key() {
  static EVP_PKEY* key = EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", "P-256");
  return key;
}

void CheckBundle(const CertificateBundle& bundle) {
  static constexpr std::string_view kBegin = "-----BEGIN CERTIFICATE-----\n";
  std::string_view pem = AsText(bundle.pem);
  FUZZ_CHECK(pem.empty() || pem.substr(0, kBegin.size()) == kBegin);
  uint8_t digest[SHA256_DIGEST_LENGTH];
  SHA256(bundle.pem.data(), bundle.pem.size(), digest);
  FUZZ_CHECK(std::memcmp(digest, bundle.digest.data(), sizeof digest) == 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view body = fuzz::Text(data, size);
  CertificateBundle bundle;
  std::string error;
  if (ProcessCACertificateData(body, bundle, error)) CheckBundle(bundle);
  CertificateBundle issued;
  if (ProcessUserCertificateData(body, Key(), issued, error)) {
    // Only a certificate for our own key can be accepted, and no random input makes one.
    FUZZ_CHECK(!issued.pem.empty());
    CheckBundle(issued);
  }
  return 0;
}
