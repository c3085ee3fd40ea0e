#pragma once
// Overwriting secrets once they have been used. None of these frees memory
// except the key operations, for which freeing is the only way to reach the
// key material (see below).

#include <openssl/bn.h>
#include <openssl/evp.h>

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "common/utilities/secure_bytes.h"

namespace palvine {

// `variable` afterwards holds `fill` once per byte of its old text; the old
// text is overwritten first.
void EraseString(std::string& variable, std::string_view fill);
// Every byte set to zero; the length stays.
void EraseBytes(std::span<uint8_t> bytes);
// Every byte set to zero; an empty sequence is left alone.
void ZeroizeByteArray(std::span<uint8_t> bytes);
// The magnitude's storage wiped and the sign cleared: the value becomes 0.
// A null integer is left alone.
void ZeroizeBigInt(BIGNUM* value);

// OpenSSL 3 keeps a generated key's private parts (RSA exponent and primes,
// EC scalar) inside its provider, out of reach of the public API; releasing
// the key is what makes OpenSSL wipe them. These release an RSA (or EC) key
// and leave the handle null; a null handle or a key of the other type is
// left alone.
bool IsKeyOfType(const EVP_PKEY* key, int type);
void ZeroizeRSAPrivateKey(EVP_PKEY*& key);
void ZeroizeECDSAPrivateKey(EVP_PKEY*& key);

// The same for any owning handle of a key (unique_ptr with an EVP_PKEY_free
// deleter).
template <class Owner>
void ZeroizeRSAPrivateKey(Owner& key) {
  if (IsKeyOfType(key.get(), EVP_PKEY_RSA)) key.reset();
}
template <class Owner>
void ZeroizeECDSAPrivateKey(Owner& key) {
  if (IsKeyOfType(key.get(), EVP_PKEY_EC)) key.reset();
}

}  // namespace palvine
