/*
 * Wipes secrets in place with OpenSSL's cleansing calls, and releases RSA or EC keys only when
 * their base type matches.
 */
#include "common/utilities/erase.h"

#include <openssl/crypto.h>

namespace palvine {

void EraseString(std::string& variable, std::string_view fill) {
  size_t count = variable.size();
  // The old text is overwritten where it lies before assign replaces it; with fill "ab", "xyz"
  // becomes "ababab", and an empty fill leaves it empty.
  if (!variable.empty()) OPENSSL_cleanse(variable.data(), variable.size());
  std::string filled;
  filled.reserve(count * fill.size());
  for (size_t i = 0; i < count; ++i) filled.append(fill);
  variable.assign(filled);
}

void EraseBytes(std::span<uint8_t> bytes) {
  if (!bytes.empty()) OPENSSL_cleanse(bytes.data(), bytes.size());
}

void ZeroizeByteArray(std::span<uint8_t> bytes) {
  if (bytes.empty()) return;
  OPENSSL_cleanse(bytes.data(), bytes.size());
}

void ZeroizeBigInt(BIGNUM* value) {
  if (value != nullptr) BN_clear(value);
}

bool IsKeyOfType(const EVP_PKEY* key, int type) { return key != nullptr && EVP_PKEY_get_base_id(key) == type; }

void ZeroizeRSAPrivateKey(EVP_PKEY*& key) {
  if (!IsKeyOfType(key, EVP_PKEY_RSA)) return;
  EVP_PKEY_free(key);
  key = nullptr;
}

void ZeroizeECDSAPrivateKey(EVP_PKEY*& key) {
  if (!IsKeyOfType(key, EVP_PKEY_EC)) return;
  EVP_PKEY_free(key);
  key = nullptr;
}

}  // namespace palvine
