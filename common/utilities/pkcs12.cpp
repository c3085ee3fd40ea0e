/*
 * Reads PEM keys and certificates with OpenSSL and picks out the device certificate by comparing
 * its public key with the private key's. From that it either packs key, device certificate and CA
 * into DER PKCS#12 bytes, or reorders a PEM chain so the device certificate comes first.
 * ReadPemBlock is the shared strict reader, and it tells a clean end of input (End) apart from a
 * broken block (Error), so FindMatchingCertificate can walk every block. PKCS12Data runs ReadKey,
 * ReadMatchingCertificate, ReadFirstCertificate and Encode in that order and stops at the first
 * failure. DeviceCertificateFirst uses ReadAnyKey and the byte range that FindMatchingCertificate
 * reports.
 */
#include "common/utilities/pkcs12.h"

#include <openssl/err.h>
#include <openssl/obj_mac.h>
#include <openssl/pem.h>
#include <openssl/pkcs12.h>
#include <openssl/x509.h>

#include <cstdio>
#include <cstring>
#include <memory>

#include "common/logger/log.h"
#include "common/utilities/openssl_ptr.h"

namespace palvine {
namespace {

// Frees the stack and every bag still in it, so a bag belongs to the stack once pushed.
struct SafeBagStackFree {
  void operator()(STACK_OF(PKCS12_SAFEBAG) * bags) const noexcept { sk_PKCS12_SAFEBAG_pop_free(bags, PKCS12_SAFEBAG_free); }
};
using SafeBagStack = std::unique_ptr<STACK_OF(PKCS12_SAFEBAG), SafeBagStackFree>;

// Frees the stack and each PKCS7 safe it holds, as the bag stack's deleter does.
struct Pkcs7StackFree {
  void operator()(STACK_OF(PKCS7) * safes) const noexcept { sk_PKCS7_pop_free(safes, PKCS7_free); }
};
using Pkcs7Stack = std::unique_ptr<STACK_OF(PKCS7), Pkcs7StackFree>;

// One PEM block's DER, read through OpenSSL's secure allocator and wiped when
// dropped: a key block holds the key in clear.
struct SecureFree {
  // The byte count OPENSSL_secure_clear_free needs to wipe; it is set when ReadPemBlock hands the
  // buffer over.
  size_t size = 0;
  void operator()(unsigned char* p) const noexcept { OPENSSL_secure_clear_free(p, size); }
};
struct PemBlock {
  std::unique_ptr<unsigned char, SecureFree> data{nullptr, SecureFree{}};
  // long to match what PEM_read_bio_ex reports and what the d2i decoders take.
  long size = 0;
};

enum class PemRead { Block, End, Error };

PemRead ReadPemBlock(BIO* bio, PemBlock& block, std::string& error) {
  char* name = nullptr;
  char* header = nullptr;
  unsigned char* data = nullptr;
  long size = 0;
  // PEM_FLAG_SECURE puts all three outputs on OpenSSL's secure heap; the name and header are not
  // used and are freed at once.
  int ok = PEM_read_bio_ex(bio, &name, &header, &data, &size, PEM_FLAG_SECURE | PEM_FLAG_EAY_COMPATIBLE);
  OPENSSL_secure_free(name);
  OPENSSL_secure_free(header);
  if (ok != 1) {
    unsigned long code = ERR_peek_last_error();
    // OpenSSL reports "no start line" when no further BEGIN line is found, so this is the normal
    // end of input. Clearing the queue keeps it out of later error texts.
    if (ERR_GET_LIB(code) == ERR_LIB_PEM && ERR_GET_REASON(code) == PEM_R_NO_START_LINE) {
      ERR_clear_error();
      error = kNoPemBlock;
      return PemRead::End;
    }
    error = ossl::ErrorText();
    return PemRead::Error;
  }
  // The DER buffer passes to the block together with its size, so it is wiped with the right
  // length when the block goes.
  block.data = std::unique_ptr<unsigned char, SecureFree>(data, SecureFree{static_cast<size_t>(size)});
  block.size = size;
  return PemRead::Block;
}

ossl::X509Ptr ParseCertificate(const PemBlock& block, std::string& error) {
  const unsigned char* p = block.data.get();
  // d2i_X509 moves `p` past the bytes it consumed, which the next check compares with the block's
  // end.
  ossl::X509Ptr certificate(d2i_X509(nullptr, &p, block.size));
  if (!certificate) {
    error = ossl::ErrorText("malformed certificate");
  } else if (p != block.data.get() + block.size) {
    error = "trailing data after the certificate";
    certificate.reset();
  }
  return certificate;
}

bool ReadKey(std::string_view text, ossl::PkeyPtr& key, std::string& error) {
  // The memory BIO reads `text` in place, so `text` must outlive the BIO; here the BIO goes at the
  // end of the scope.
  ossl::BioPtr bio(BIO_new_mem_buf(text.data(), static_cast<int>(text.size())));
  PemBlock block;
  if (!bio || ReadPemBlock(bio.get(), block, error) != PemRead::Block) return false;
  const unsigned char* p = block.data.get();
  // Whatever its label, the first block's DER is decoded as an EC private key.
  key.reset(d2i_PrivateKey_ex(EVP_PKEY_EC, nullptr, &p, block.size, nullptr, nullptr));
  if (!key) {
    error = ossl::ErrorText("malformed EC private key");
    return false;
  }
  return true;
}

bool ReadFirstCertificate(std::string_view text, ossl::X509Ptr& certificate, std::string& error) {
  ossl::BioPtr bio(BIO_new_mem_buf(text.data(), static_cast<int>(text.size())));
  PemBlock block;
  if (!bio || ReadPemBlock(bio.get(), block, error) != PemRead::Block) return false;
  certificate = ParseCertificate(block, error);
  return certificate != nullptr;
}

// The issued certificate may come with its chain in either order, so the
// device certificate is the one that carries the key's public half.
// [`begin`, `end`) is its place in `text`, the bytes since the block before.
bool FindMatchingCertificate(std::string_view text, EVP_PKEY* key, ossl::X509Ptr& certificate, size_t& begin,
                             size_t& end, std::string& error) {
  ossl::BioPtr bio(BIO_new_mem_buf(text.data(), static_cast<int>(text.size())));
  if (!bio) {
    error = ossl::ErrorText();
    return false;
  }
  // A memory BIO's pending count is the number of unread bytes, so this is the offset of the next
  // unread byte: 1800 pending in 3000 bytes gives 1200.
  auto position = [&] { return text.size() - static_cast<size_t>(BIO_pending(bio.get())); };
  std::string firstError;
  bool parsedAny = false;
  for (;;) {
    // Starts where the previous read ended, so any text between two blocks counts as part of the
    // later block.
    size_t blockBegin = position();
    PemBlock block;
    std::string blockError;
    PemRead read = ReadPemBlock(bio.get(), block, blockError);
    if (read != PemRead::Block) {
      // Keeps the reader's reason only if nothing failed before; a text with no block at all
      // reports kNoPemBlock.
      if (!parsedAny && firstError.empty()) firstError = blockError;
      break;
    }
    ossl::X509Ptr candidate = ParseCertificate(block, blockError);
    if (!candidate) {
      // A block that is not a certificate, such as a key, is skipped, and only the first such
      // reason is kept.
      if (firstError.empty()) firstError = blockError;
      continue;
    }
    parsedAny = true;
    EVP_PKEY* publicKey = X509_get0_pubkey(candidate.get());
    // EVP_PKEY_eq returns 1 when the certificate's public key and the private key have the same
    // public part.
    if (publicKey != nullptr && EVP_PKEY_eq(publicKey, key) == 1) {
      certificate = std::move(candidate);
      begin = blockBegin;
      end = position();
      // Drops errors queued by blocks skipped on the way.
      ERR_clear_error();
      return true;
    }
  }
  ERR_clear_error();
  // Once any certificate parsed, the cause is the mismatch; otherwise it is the first read or
  // parse failure.
  error = parsedAny ? std::string(kNoCertificateForPrivateKey) : firstError;
  return false;
}

bool ReadMatchingCertificate(std::string_view text, EVP_PKEY* key, ossl::X509Ptr& certificate, std::string& error) {
  size_t begin = 0;
  size_t end = 0;
  return FindMatchingCertificate(text, key, certificate, begin, end, error);
}

int PasswordCallback(char* buffer, int size, int, void* data) {
  auto* password = static_cast<const std::string_view*>(data);
  // Refuses a password longer than OpenSSL's buffer. No terminator is written; the return value
  // gives the length.
  if (password->size() > static_cast<size_t>(size)) return -1;
  std::memcpy(buffer, password->data(), password->size());
  return static_cast<int>(password->size());
}

// A device key of either kind, encrypted under `password` or plain.
bool ReadAnyKey(std::string_view text, std::string_view password, ossl::PkeyPtr& key, std::string& error) {
  ossl::BioPtr bio(BIO_new_mem_buf(text.data(), static_cast<int>(text.size())));
  // OpenSSL calls PasswordCallback only for an encrypted block; `&password` points at this
  // function's parameter, which lives through the call.
  if (bio) key.reset(PEM_read_bio_PrivateKey_ex(bio.get(), nullptr, PasswordCallback, &password, nullptr, nullptr));
  if (!key) {
    error = ossl::ErrorText("malformed private key");
    return false;
  }
  return true;
}

bool Encode(EVP_PKEY* key, X509* certificate, X509* ca, std::string_view password, SecureBytes& out,
            std::string& error) {
  const char* pass = password.data();
  int passLength = static_cast<int>(password.size());
  auto fail = [&] {
    error = ossl::ErrorText();
    return false;
  };

  // The SHA-1 digest of the device certificate, set as localKeyID on both its bag and the key bag
  // so readers can pair them; the CA bag gets none.
  unsigned char keyId[EVP_MAX_MD_SIZE];
  unsigned int keyIdLength = 0;
  if (X509_digest(certificate, EVP_sha1(), keyId, &keyIdLength) != 1) return fail();

  SafeBagStack certificateBags(sk_PKCS12_SAFEBAG_new_null());
  if (!certificateBags) return fail();
  // The device certificate goes in first, then the CA.
  for (X509* each : {certificate, ca}) {
    ossl::SafeBagPtr bag(PKCS12_SAFEBAG_create_cert(each));
    if (!bag) return fail();
    if (each == certificate &&
        PKCS12_add_localkeyid(bag.get(), keyId, static_cast<int>(keyIdLength)) != 1) {
      return fail();
    }
    // If the push fails, `bag` still owns the bag and frees it; after a push the stack owns it, so
    // release stops a double free.
    if (sk_PKCS12_SAFEBAG_push(certificateBags.get(), bag.get()) <= 0) return fail();
    bag.release();
  }

  // The key in PKCS#8 form, then shrouded with AES-256-CBC under the password, with a random salt
  // since none is passed.
  ossl::Pkcs8Ptr keyInfo(EVP_PKEY2PKCS8(key));
  if (!keyInfo) return fail();
  ossl::SafeBagPtr keyBag(PKCS12_SAFEBAG_create_pkcs8_encrypt_ex(NID_aes_256_cbc, pass, passLength, nullptr,
                                                                  kPKCS12SaltLength, kPKCS12Iterations,
                                                                  keyInfo.get(), nullptr, nullptr));
  if (!keyBag || PKCS12_add_localkeyid(keyBag.get(), keyId, static_cast<int>(keyIdLength)) != 1) return fail();
  SafeBagStack keyBags(sk_PKCS12_SAFEBAG_new_null());
  if (!keyBags || sk_PKCS12_SAFEBAG_push(keyBags.get(), keyBag.get()) <= 0) return fail();
  keyBag.release();

  Pkcs7Stack safes(sk_PKCS7_new_null());
  if (!safes) return fail();
  // The certificate safe is encrypted as a whole. The key safe below is plain data because its one
  // bag is already encrypted.
  ossl::Pkcs7Ptr certificateSafe(PKCS12_pack_p7encdata_ex(NID_aes_256_cbc, pass, passLength, nullptr,
                                                          kPKCS12SaltLength, kPKCS12Iterations,
                                                          certificateBags.get(), nullptr, nullptr));
  if (!certificateSafe || sk_PKCS7_push(safes.get(), certificateSafe.get()) <= 0) return fail();
  certificateSafe.release();
  ossl::Pkcs7Ptr keySafe(PKCS12_pack_p7data(keyBags.get()));
  if (!keySafe || sk_PKCS7_push(safes.get(), keySafe.get()) <= 0) return fail();
  keySafe.release();

  // Builds the file from the two safes, certificates first.
  ossl::Pkcs12Ptr file(PKCS12_add_safes_ex(safes.get(), 0, nullptr, nullptr));
  // Adds an HMAC-SHA-256 over the safes, keyed from the password with the same salt length and
  // iteration count.
  if (!file || PKCS12_set_mac(file.get(), pass, passLength, nullptr, kPKCS12SaltLength, kPKCS12Iterations,
                              EVP_sha256()) != 1) {
    return fail();
  }
  unsigned char* der = nullptr;
  // i2d_PKCS12 allocates `der`, and it is copied into `out` before being wiped and freed.
  int size = i2d_PKCS12(file.get(), &der);
  if (size <= 0) return fail();
  out.assign(der, der + size);
  OPENSSL_clear_free(der, static_cast<size_t>(size));
  return true;
}

}  // namespace

// OpenSSL 3.0's PKCS12_create draws 8-byte salts; the file is assembled bag by
// bag to get 16-byte salts and PBES2 everywhere.
bool PKCS12Data(std::string_view keyPem, std::string_view certificatePem, std::string_view caPem,
                std::string_view password, SecureBytes& out, std::string& error) {
  // Emptied first so that every failure path below returns with `out` empty.
  Erase(out);
  error.clear();
  std::string cause;

  ossl::PkeyPtr key;
  if (!ReadKey(keyPem, key, cause)) {
    // Each parse failure is logged with its prefix and the cause, and the same text goes back in
    // `error`.
    error = std::string(kFailedToParsePrivateKey) + cause;
    log::Error(error);
    return false;
  }
  ossl::X509Ptr certificate;
  if (!ReadMatchingCertificate(certificatePem, key.get(), certificate, cause)) {
    error = std::string(kFailedToParseCertificate) + cause;
    log::Error(error);
    return false;
  }
  ossl::X509Ptr ca;
  if (!ReadFirstCertificate(caPem, ca, cause)) {
    error = std::string(kFailedToParseCACertificate) + cause;
    log::Error(error);
    return false;
  }
  if (!Encode(key.get(), certificate.get(), ca.get(), password, out, cause)) {
    Erase(out);
    std::string line = std::string(kFailedToCreatePKCS12) + " " + cause + "\n";
    // Unlike the parse failures, an encoding failure is printed to standard output rather than
    // logged, and `error` keeps only the cause.
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fflush(stdout);
    error = cause;
    return false;
  }
  return true;
}

bool DeviceCertificateFirst(std::string_view keyPem, std::string_view password, std::string_view certificatePem,
                            std::string& ordered, std::string& error) {
  // Set first so that every failure returns the input unchanged.
  ordered.assign(certificatePem);
  error.clear();
  ossl::PkeyPtr key;
  std::string cause;
  if (!ReadAnyKey(keyPem, password, key, cause)) {
    error = std::string(kFailedToParsePrivateKey) + cause;
    return false;
  }
  ossl::X509Ptr certificate;
  size_t begin = 0;
  size_t end = 0;
  // The error passes through without a prefix: kNoCertificateForPrivateKey or the first read
  // failure.
  if (!FindMatchingCertificate(certificatePem, key.get(), certificate, begin, end, error)) return false;
  // With blocks A, B and C where B matches, the result is B, A, C. Text before A stays with A, and
  // text between A and B travels with B.
  ordered.assign(certificatePem.substr(begin, end - begin));
  ordered.append(certificatePem.substr(0, begin));
  ordered.append(certificatePem.substr(end));
  return true;
}

}  // namespace palvine
