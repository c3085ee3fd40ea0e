/*
 * Builds the material of one enrollment with OpenSSL: a random base64 password, an RSA or EC key
 * pair, a PKCS#10 request signed by that key, and the private key as PEM. GenerateCSRData runs the
 * steps in a fixed order: password, key pair, the unencrypted EC PEM, the request, then the RSA
 * PEM encrypted under the password. Every failure logs a line and returns a default CSRData, so
 * `ok` stays false. The random source is a parameter, so callers can supply one in place of
 * RAND_bytes.
 */
#include "common/data/csr.h"

#include <openssl/core_names.h>
#include <openssl/obj_mac.h>
#include <openssl/params.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/rsa.h>

#include "common/logger/log.h"
#include "common/utilities/base64.h"

namespace palvine {
namespace {

// Joins a log prefix and its detail into one line.
std::string Text(std::string_view a, std::string_view b) {
  std::string text(a);
  text += b;
  return text;
}

// CSRCurve::None yields nullptr, which GenerateKeyPair reports as an unsupported curve.
const char* GroupName(CSRCurve curve) {
  switch (curve) {
    case CSRCurve::P256: return SN_X9_62_prime256v1;
    case CSRCurve::P384: return SN_secp384r1;
    case CSRCurve::P521: return SN_secp521r1;
    case CSRCurve::None: break;
  }
  return nullptr;
}

bool IsRSAAlgorithm(CSRSignatureAlgorithm algorithm) {
  return algorithm == CSRSignatureAlgorithm::SHA256WithRSA || algorithm == CSRSignatureAlgorithm::SHA384WithRSA ||
         algorithm == CSRSignatureAlgorithm::SHA512WithRSA;
}

// Unset yields nullptr; CreateCertificateRequest replaces Unset with a concrete algorithm before
// signing RSA and EC keys.
const EVP_MD* Digest(CSRSignatureAlgorithm algorithm) {
  switch (algorithm) {
    case CSRSignatureAlgorithm::SHA256WithRSA:
    case CSRSignatureAlgorithm::ECDSAWithSHA256: return EVP_sha256();
    case CSRSignatureAlgorithm::SHA384WithRSA:
    case CSRSignatureAlgorithm::ECDSAWithSHA384: return EVP_sha384();
    case CSRSignatureAlgorithm::SHA512WithRSA:
    case CSRSignatureAlgorithm::ECDSAWithSHA512: return EVP_sha512();
    case CSRSignatureAlgorithm::Unset: break;
  }
  return nullptr;
}

// The private key as PEM in a BIO whose buffer is wiped when freed.
bool WritePrivateKeyPem(EVP_PKEY* key, const EVP_CIPHER* cipher, const SecureBytes& password, SecureBytes& pem,
                        std::string& error) {
  ossl::BioPtr bio(BIO_new(BIO_s_secmem()));
  if (!bio) {
    error = ossl::ErrorText();
    return false;
  }
  // Without a cipher the password is not passed, so the EC key is written unencrypted even though
  // `data.password` is set.
  unsigned char* pass = cipher ? const_cast<unsigned char*>(password.data()) : nullptr;
  int passLength = cipher ? static_cast<int>(password.size()) : 0;
  // The traditional writer emits the key-specific "RSA PRIVATE KEY" or "EC PRIVATE KEY" block
  // rather than PKCS#8.
  if (PEM_write_bio_PrivateKey_traditional(bio.get(), key, cipher, pass, passLength, nullptr, nullptr) != 1) {
    error = ossl::ErrorText();
    return false;
  }
  char* data = nullptr;
  long size = BIO_get_mem_data(bio.get(), &data);
  if (size <= 0 || data == nullptr) {
    error = "empty PEM encoding";
    return false;
  }
  // The bytes are copied out of the BIO's buffer before the BIO is freed on return.
  pem.assign(data, data + size);
  return true;
}

}  // namespace

bool OpenSSLRandom(uint8_t* out, size_t size, std::string& error) {
  // RAND_bytes reports success with 1; any other value falls through to the error text.
  if (RAND_bytes(out, static_cast<int>(size)) == 1) return true;
  error = ossl::ErrorText("random source failed");
  return false;
}

SecureBytes GenerateRandomPassword(int n, std::string& error, const RandomSource& random) {
  error.clear();
  // A non-positive length returns an empty password with `error` cleared, which GenerateCSRData
  // would treat as success.
  if (n <= 0) return {};
  SecureBytes raw(static_cast<size_t>(n));
  if (!random(raw.data(), raw.size(), error)) {
    // A source that fails without a cause still leaves `error` non-empty, because GenerateCSRData
    // detects failure only through `error`.
    if (error.empty()) error = "random source failed";
    log::Error(Text(kCouldNotReadFromRand, error));
    return {};
  }
  std::string encoded = base64::EncodeStd(raw.data(), raw.size());
  // Base64 of n bytes has ceil(4n/3) data characters, never fewer than n, so the first n are never
  // padding. For n = 32 the encoding has 44 characters, the last one "=", and 32 are kept.
  SecureBytes password(encoded.begin(), encoded.begin() + n);
  // The full encoding contains the password, so it is passed to Erase before it goes out of scope.
  Erase(encoded);
  return password;
}

bool GenerateKeyPair(const CSRAttributes& attributes, ossl::PkeyPtr& key, std::string& error) {
  // Every KeyType other than kKeyTypeEC generates an RSA key.
  bool ec = attributes.KeyType == kKeyTypeEC;
  ossl::PkeyCtxPtr context(EVP_PKEY_CTX_new_from_name(nullptr, ec ? "EC" : "RSA", nullptr));
  if (!context || EVP_PKEY_keygen_init(context.get()) != 1) {
    error = ossl::ErrorText();
    return false;
  }
  if (ec) {
    const char* group = GroupName(attributes.CurveEC);
    if (group == nullptr) {
      error = "unsupported elliptic curve";
      return false;
    }
    // A buffer size of 0 makes OpenSSL take the group name's length from its terminating NUL.
    OSSL_PARAM params[] = {
        OSSL_PARAM_construct_utf8_string(OSSL_PKEY_PARAM_GROUP_NAME, const_cast<char*>(group), 0),
        OSSL_PARAM_construct_end(),
    };
    if (EVP_PKEY_CTX_set_params(context.get(), params) != 1) {
      error = ossl::ErrorText();
      return false;
    }
  } else {
    ossl::BignumPtr exponent(BN_new());
    // A non-positive KeySizeRSA is passed as 0, which the size setter refuses. All three RSA setup
    // failures share the "invalid RSA key size" text.
    if (!exponent || BN_set_word(exponent.get(), kRSAPublicExponent) != 1 ||
        EVP_PKEY_CTX_set_rsa_keygen_bits(context.get(), attributes.KeySizeRSA > 0 ? attributes.KeySizeRSA : 0) != 1 ||
        EVP_PKEY_CTX_set1_rsa_keygen_pubexp(context.get(), exponent.get()) != 1) {
      error = ossl::ErrorText("invalid RSA key size");
      return false;
    }
  }
  EVP_PKEY* generated = nullptr;
  if (EVP_PKEY_generate(context.get(), &generated) != 1) {
    error = ossl::ErrorText();
    return false;
  }
  // The key takes ownership only after generation succeeds, so `key` is untouched on failure.
  key.reset(generated);
  return true;
}

bool CreateCertificateRequest(EVP_PKEY* key, CSRSignatureAlgorithm algorithm, std::vector<uint8_t>& der,
                              std::string& error) {
  bool rsaKey = EVP_PKEY_is_a(key, "RSA") == 1;
  bool ecKey = EVP_PKEY_is_a(key, "EC") == 1;
  // An unset algorithm follows the key: RSA gets SHA-256, and EC picks the digest by curve size,
  // so P-256 gets SHA-256, P-384 gets SHA-384 and P-521 (521 bits) gets SHA-512.
  if (algorithm == CSRSignatureAlgorithm::Unset) {
    if (rsaKey) {
      algorithm = CSRSignatureAlgorithm::SHA256WithRSA;
    } else if (ecKey) {
      int bits = EVP_PKEY_get_bits(key);
      algorithm = bits > 384   ? CSRSignatureAlgorithm::ECDSAWithSHA512
                  : bits > 256 ? CSRSignatureAlgorithm::ECDSAWithSHA384
                               : CSRSignatureAlgorithm::ECDSAWithSHA256;
    }
  }
  // OpenSSL would sign with whatever digest it is given; a request whose
  // signature algorithm names the other key family is refused here.
  if ((IsRSAAlgorithm(algorithm) && !rsaKey) || (!IsRSAAlgorithm(algorithm) && !ecKey)) {
    error = kSignatureDoesNotMatchKey;
    return false;
  }

  ossl::X509ReqPtr request(X509_REQ_new());
  // Version 0 is the only PKCS#10 version. The subject carries only the fixed common name, and the
  // request is signed with the key it carries. X509_REQ_sign returns the signature length, so only
  // values <= 0 are failures.
  if (!request || X509_REQ_set_version(request.get(), 0) != 1 ||
      X509_NAME_add_entry_by_NID(X509_REQ_get_subject_name(request.get()), NID_commonName, V_ASN1_PRINTABLESTRING,
                                 reinterpret_cast<const unsigned char*>(kCSRCommonName.data()),
                                 static_cast<int>(kCSRCommonName.size()), -1, 0) != 1 ||
      X509_REQ_set_pubkey(request.get(), key) != 1 || X509_REQ_sign(request.get(), key, Digest(algorithm)) <= 0) {
    error = ossl::ErrorText();
    return false;
  }
  unsigned char* encoded = nullptr;
  // With `encoded` null, i2d allocates the DER buffer itself; it is copied into `der` and then
  // freed.
  int size = i2d_X509_REQ(request.get(), &encoded);
  if (size <= 0) {
    error = ossl::ErrorText();
    return false;
  }
  der.assign(encoded, encoded + size);
  OPENSSL_free(encoded);
  return true;
}

CSRData GenerateCSRData(const CSRAttributes& attributes, const RandomSource& random) {
  const CSRAttributes wanted = attributes;
  std::string error;

  CSRData data;
  data.password = GenerateRandomPassword(kCSRPasswordLength, error, random);
  // Failure is detected through `error`, not through an empty password.
  if (!error.empty()) {
    log::Error(Text(kCouldNotGenerateRandom, error));
    return {};
  }
  log::Info(Text(kGeneratingCSRWith, wanted.KeyType) + std::string(kSignatureAlgoIs) +
            std::string(SignatureAlgorithmName(wanted.SignatureAlgorithm)));

  // The key lives in an EVP_PKEY only: freeing it clears its private numbers,
  // and every PEM encoding passes through buffers that are wiped.
  ossl::PkeyPtr key;
  data.isEC = wanted.KeyType == kKeyTypeEC;
  if (data.isEC) {
    log::Info(Text(kUsingCurve, CurveName(wanted.CurveEC)));
    if (!GenerateKeyPair(wanted, key, error)) {
      log::Error(Text(kCouldNotGenerateECDSAKeypair, error));
      return {};
    }
    // The EC key's PEM is produced at once and without encryption; the RSA key's PEM waits until
    // the request exists.
    if (!WritePrivateKeyPem(key.get(), nullptr, data.password, data.privateKey, error)) {
      log::Error(Text(kCouldntConvertECPrivateKey, error));
      return {};
    }
  } else {
    log::Info(Text(kUsingRsaKeyLen, std::to_string(wanted.KeySizeRSA)));
    if (!GenerateKeyPair(wanted, key, error)) {
      log::Error(Text(kCouldNotGenerateRSAKeypair, error));
      return {};
    }
  }

  if (!CreateCertificateRequest(key.get(), wanted.SignatureAlgorithm, data.requestDer, error)) {
    log::Error(Text(kCouldntCreateCSR, error));
    return {};
  }
  data.request = base64::EncodeStd(data.requestDer.data(), data.requestDer.size());

  // The RSA key is stored as AES-256-CBC-encrypted PEM under the 32-character password, so a
  // failed request never reaches this encryption.
  if (!data.isEC && !WritePrivateKeyPem(key.get(), EVP_aes_256_cbc(), data.password, data.privateKey, error)) {
    log::Error(Text(kUnexpectedErrorEncryptingPEM, error));
    return {};
  }
  // `ok` is set only here, after every step has succeeded.
  data.ok = true;
  return data;
}

}  // namespace palvine
