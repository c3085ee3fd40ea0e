/*
 * Seals data for the current user with a hybrid scheme and reads both it and an older
 * machine-bound format. EncryptBytesWithSecureGPG draws a fresh AES-256 key, seals the plaintext
 * with AES-GCM as nonce, ciphertext and tag, wraps that key with RSA-OAEP under the user's key
 * file in the data folder, and emits a 4-byte big-endian length, the wrapped key and the sealed
 * part. Decryption reads the key file but never creates it. The older format is bare AES-GCM under
 * a key derived from the machine id and login name; DecryptBytesWithFallback tries the current
 * format first, and MigrateEncryptedFile rewrites legacy files after keeping a backup.
 */
#include "common/utilities/encryption.h"

#include <openssl/core_names.h>
#include <openssl/asn1t.h>
#include <openssl/decoder.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/sha.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <ctime>

#include "common/logger/log.h"
#include "common/utilities/data_folder.h"
#include "common/utilities/device_identity.h"
#include "common/utilities/errors.h"
#include "common/utilities/file_io.h"
#include "common/utilities/go_rand.h"
#include "common/utilities/openssl_ptr.h"

namespace palvine::encryption {
namespace {

// GCM sizes: a 12-byte nonce leads and a 16-byte tag trails every sealed text, and keys are 32
// bytes (AES-256).
constexpr size_t kNonceSize = 12;
constexpr size_t kTagSize = 16;
constexpr size_t kAesKeySize = 32;

std::string Str(std::string_view a, std::string_view b = {}) {
  std::string s(a);
  s.append(b);
  return s;
}

// Built from $HOME directly rather than through GetUserDataFolder, so finding the key never
// creates the data folder or ends the process.
std::string KeyPath(const std::string& home) {
  return home + "/" + std::string(kDataFolderName) + "/" + std::string(kKeyFileName);
}

bool LoadRSAKeyFromFile(const std::string& path, ossl::PkeyPtr& key, std::string& error) {
  SecureBytes content;
  if (!ReadOwnPrivateFile(path, content, error)) return false;
  ossl::BioPtr bio(BIO_new_mem_buf(content.data(), static_cast<int>(content.size())));
  char* name = nullptr;
  char* header = nullptr;
  unsigned char* der = nullptr;
  long length = 0;
  // PEM_read_bio accepts any block label; name and header are freed unread because only the
  // decoded DER bytes are judged below.
  if (!bio || PEM_read_bio(bio.get(), &name, &header, &der, &length) != 1) {
    ERR_clear_error();
    error = kInvalidPem;
    return false;
  }
  OPENSSL_free(name);
  OPENSSL_free(header);
  // The block type is not trusted: only PKCS#1 content is accepted. OpenSSL's
  // decoders unwrap PKCS#8 too, so the outer shape is checked first: PKCS#1 is
  // a sequence of integers only, PKCS#8 carries an algorithm sequence.
  bool pkcs1 = false;
  {
    const unsigned char* p = der;
    ASN1_SEQUENCE_ANY* items = d2i_ASN1_SEQUENCE_ANY(nullptr, &p, length);
    // The whole DER must be one sequence with no trailing bytes and at least nine elements, all of
    // them integers; a PKCS#8 wrapper fails here because one of its elements is an algorithm
    // sequence.
    if (items != nullptr && p == der + length && sk_ASN1_TYPE_num(items) >= 9) {
      pkcs1 = true;
      for (int i = 0; i < sk_ASN1_TYPE_num(items); ++i)
        if (ASN1_TYPE_get(sk_ASN1_TYPE_value(items, i)) != V_ASN1_INTEGER) pkcs1 = false;
    }
    sk_ASN1_TYPE_pop_free(items, ASN1_TYPE_free);
  }
  EVP_PKEY* decoded = nullptr;
  OSSL_DECODER_CTX* decoder =
      OSSL_DECODER_CTX_new_for_pkey(&decoded, "DER", "type-specific", "RSA", EVP_PKEY_KEYPAIR, nullptr, nullptr);
  const unsigned char* cursor = der;
  size_t remaining = static_cast<size_t>(length);
  // Both tests must pass: the shape check and a type-specific RSA key-pair decode that consumes
  // every byte; the DER buffer goes through OPENSSL_clear_free either way.
  bool ok = pkcs1 && decoder != nullptr && OSSL_DECODER_from_data(decoder, &cursor, &remaining) == 1 && remaining == 0 &&
            decoded != nullptr;
  OSSL_DECODER_CTX_free(decoder);
  OPENSSL_clear_free(der, static_cast<size_t>(length));
  // Empties OpenSSL's error queue so a failure here does not surface in a later, unrelated OpenSSL
  // call.
  ERR_clear_error();
  if (!ok) {
    EVP_PKEY_free(decoded);
    error = kPkcs1Failed;
    return false;
  }
  key.reset(decoded);
  return true;
}

bool GenerateAndSaveRSAKey(const std::string& path, ossl::PkeyPtr& key, std::string& error) {
  // KeyPath always puts a slash before the file name, so this is the data folder, made owner-only.
  std::string folder = path.substr(0, path.rfind('/'));
  std::string cause;
  if (!MakeFolders(folder, 0700, cause)) {
    error = Str(kNoKeyFolder, cause);
    return false;
  }
  ossl::PkeyPtr generated(EVP_RSA_gen(2048));
  if (!generated) {
    ERR_clear_error();
    error = "crypto/rsa: key generation failed";
    return false;
  }
  ossl::BioPtr pem(BIO_new(BIO_s_secmem()));
  // Traditional PEM writes the PKCS#1 form, the only one LoadRSAKeyFromFile accepts, so the saved
  // key can be read back.
  if (!pem || PEM_write_bio_PrivateKey_traditional(pem.get(), generated.get(), nullptr, nullptr, 0, nullptr,
                                                   nullptr) != 1) {
    ERR_clear_error();
    error = Str(kPemEncodeFailed, "encoding failed");
    return false;
  }
  char* data = nullptr;
  // The memory BIO's data is not NUL-terminated; its length comes from the return value.
  long size = BIO_get_mem_data(pem.get(), &data);
  int errorNumber = 0;
  // NoReplace makes creation exclusive, so two processes racing to create the key end with a
  // single key file.
  if (!WriteFileAtomically(path, reinterpret_cast<const uint8_t*>(data), static_cast<size_t>(size), 0600, cause,
                           ReplaceMode::NoReplace, &errorNumber)) {
    // Another process created the key first: use that one, never overwrite it.
    if (errorNumber == EEXIST) return LoadRSAKeyFromFile(path, key, error);
    error = cause;
    return false;
  }
  log::Info(Str(kGeneratedKey, path));
  key = std::move(generated);
  return true;
}

enum class KeyUse { Read, ReadOrCreate };

// A key another user could have planted or replaced is never used: for a
// save it is kept aside under another name and a new key made.
bool SetAsideForeignKey(const std::string& path) {
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0) return false;
  // A link is foreign whoever owns it; a regular file is foreign when another user owns it or
  // group or others may write it. Other kinds, such as a folder, stay in place for the load to
  // refuse.
  bool foreign = S_ISLNK(info.st_mode) ||
                 (S_ISREG(info.st_mode) && (info.st_uid != ::geteuid() || (info.st_mode & (S_IWGRP | S_IWOTH)) != 0));
  if (!foreign) return false;
  // The time suffix keeps earlier set-aside keys apart; when the rename fails the file stays and
  // the load that follows decides.
  std::string aside = path + std::string(kKeyUnreadableSuffix) + std::to_string(std::time(nullptr));
  if (::rename(path.c_str(), aside.c_str()) != 0) return false;
  log::Error(Str(kForeignKeyMovedAside, aside));
  return true;
}

// Reading never creates the key: a store without its key stays unreadable
// rather than gaining a key it was never encrypted to.
bool GetRSAKey(KeyUse use, ossl::PkeyPtr& key, std::string& error) {
  std::string home = HomeFolder();
  if (home.empty()) {
    error = Str(kNoHome, "$HOME is not defined");
    return false;
  }
  std::string path = KeyPath(home);
  if (use == KeyUse::ReadOrCreate) {
    // Runs before the existence check, so a key just moved aside counts as missing and a new one
    // is generated in its place; its result is not needed.
    SetAsideForeignKey(path);
    struct stat info {};
    // Only ENOENT leads to generation; any other lstat failure falls through to the load, which
    // reports it.
    if (::lstat(path.c_str(), &info) != 0 && errno == ENOENT) return GenerateAndSaveRSAKey(path, key, error);
  }
  return LoadRSAKeyFromFile(path, key, error);
}

bool RsaOaep(EVP_PKEY* key, bool encrypt, const uint8_t* in, size_t inSize, SecureBytes& out, std::string& error) {
  ossl::PkeyCtxPtr ctx(EVP_PKEY_CTX_new_from_pkey(nullptr, key, nullptr));
  // OAEP with SHA-256 for both the digest and MGF1; the reverse call uses the same settings, and
  // any mismatch makes decryption fail.
  bool ok = ctx && (encrypt ? EVP_PKEY_encrypt_init(ctx.get()) : EVP_PKEY_decrypt_init(ctx.get())) == 1 &&
            EVP_PKEY_CTX_set_rsa_padding(ctx.get(), RSA_PKCS1_OAEP_PADDING) == 1 &&
            EVP_PKEY_CTX_set_rsa_oaep_md(ctx.get(), EVP_sha256()) == 1 &&
            EVP_PKEY_CTX_set_rsa_mgf1_md(ctx.get(), EVP_sha256()) == 1;
  size_t size = 0;
  if (ok) {
    // The first pass asks for the output size only; for decryption it is an upper bound, so the
    // size from the second pass trims the buffer.
    ok = (encrypt ? EVP_PKEY_encrypt(ctx.get(), nullptr, &size, in, inSize)
                  : EVP_PKEY_decrypt(ctx.get(), nullptr, &size, in, inSize)) == 1;
  }
  if (ok) {
    out.assign(size, 0);
    ok = (encrypt ? EVP_PKEY_encrypt(ctx.get(), out.data(), &size, in, inSize)
                  : EVP_PKEY_decrypt(ctx.get(), out.data(), &size, in, inSize)) == 1;
    if (ok) out.resize(size);
  }
  ERR_clear_error();
  if (!ok) {
    Erase(out);
    error = encrypt ? "crypto/rsa: encryption error" : std::string(kOaepFailed);
  }
  return ok;
}

}  // namespace

bool encryptWithAES(const SecureBytes& key, const SecureBytes& plaintext, SecureBytes& out, std::string& error) {
  // The nonce is drawn fresh for every call and written first, then used as the IV straight from
  // the output buffer.
  out.assign(kNonceSize, 0);
  if (RAND_bytes(out.data(), static_cast<int>(kNonceSize)) != 1) {
    ERR_clear_error();
    error = "crypto/rand: no random bytes";
    std::printf("%s%s\n", kNonceFailed.data(), error.c_str());
    return false;
  }
  ossl::CipherCtxPtr ctx(EVP_CIPHER_CTX_new());
  int length = 0;
  // Layout nonce | ciphertext | tag: a 5-byte plaintext gives 12 + 5 + 16 = 33 bytes; GCM adds no
  // padding, so the final step writes nothing past the ciphertext.
  out.resize(kNonceSize + plaintext.size() + kTagSize);
  bool ok = ctx && EVP_EncryptInit_ex2(ctx.get(), EVP_aes_256_gcm(), key.data(), out.data(), nullptr) == 1 &&
            EVP_EncryptUpdate(ctx.get(), out.data() + kNonceSize, &length, plaintext.data(),
                              static_cast<int>(plaintext.size())) == 1 &&
            EVP_EncryptFinal_ex(ctx.get(), out.data() + kNonceSize + length, &length) == 1 &&
            EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, static_cast<int>(kTagSize),
                                out.data() + kNonceSize + plaintext.size()) == 1;
  ERR_clear_error();
  if (!ok) {
    Erase(out);
    error = "cipher: encryption failed";
  }
  return ok;
}

bool decryptWithAES(const SecureBytes& key, const uint8_t* data, size_t size, SecureBytes& plaintext,
                    std::string& error, std::string_view tooShortText) {
  // Two error texts: shorter than a nonce gets the caller's tooShortText; shorter than nonce plus
  // tag, or a key of the wrong length, gets kGcmFailed.
  if (size < kNonceSize) {
    error = tooShortText;
    return false;
  }
  if (size < kNonceSize + kTagSize || key.size() != kAesKeySize) {
    error = kGcmFailed;
    return false;
  }
  // For the 33-byte example above, cipherSize is 5.
  size_t cipherSize = size - kNonceSize - kTagSize;
  plaintext.assign(cipherSize, 0);
  ossl::CipherCtxPtr ctx(EVP_CIPHER_CTX_new());
  int length = 0;
  uint8_t tag[kTagSize];
  std::copy(data + size - kTagSize, data + size, tag);
  // The tag is set after the update and checked by the final step; on a mismatch the partly
  // written plaintext is passed to Erase.
  bool ok = ctx && EVP_DecryptInit_ex2(ctx.get(), EVP_aes_256_gcm(), key.data(), data, nullptr) == 1 &&
            EVP_DecryptUpdate(ctx.get(), plaintext.data(), &length, data + kNonceSize,
                              static_cast<int>(cipherSize)) == 1 &&
            EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, static_cast<int>(kTagSize), tag) == 1 &&
            EVP_DecryptFinal_ex(ctx.get(), plaintext.data() + length, &length) == 1;
  ERR_clear_error();
  if (!ok) {
    Erase(plaintext);
    error = kGcmFailed;
  }
  return ok;
}

bool EncryptBytesWithSecureGPG(const SecureBytes& plaintext, SecureBytes& out, std::string& error) {
  // Empty plaintext is refused; this is the only caller that may create the RSA key.
  if (plaintext.empty()) {
    error = kNothingToProtect;
    return false;
  }
  ossl::PkeyPtr key;
  if (!GetRSAKey(KeyUse::ReadOrCreate, key, error)) return false;
  SecureBytes aesKey(kAesKeySize, 0);
  if (RAND_bytes(aesKey.data(), static_cast<int>(kAesKeySize)) != 1) {
    ERR_clear_error();
    error = "crypto/rand: no random bytes";
    return false;
  }
  SecureBytes sealed;
  if (!encryptWithAES(aesKey, plaintext, sealed, error)) return false;
  SecureBytes wrapped;
  if (!RsaOaep(key.get(), true, aesKey.data(), aesKey.size(), wrapped, error)) return false;
  // Four-byte big-endian length of the wrapped key: a 2048-bit key wraps to 256 bytes, written 00
  // 00 01 00, so the output is 4 + 256 + 12 + n + 16 bytes.
  uint32_t length = static_cast<uint32_t>(wrapped.size());
  out.clear();
  out.reserve(4 + wrapped.size() + sealed.size());
  out.push_back(static_cast<uint8_t>(length >> 24));
  out.push_back(static_cast<uint8_t>(length >> 16));
  out.push_back(static_cast<uint8_t>(length >> 8));
  out.push_back(static_cast<uint8_t>(length));
  out.insert(out.end(), wrapped.begin(), wrapped.end());
  out.insert(out.end(), sealed.begin(), sealed.end());
  return true;
}

bool DecryptBytesWithSecureGPG(const SecureBytes& data, SecureBytes& plaintext, std::string& error) {
  // Eight bytes is only a first floor; the length checks below and in decryptWithAES do the rest.
  if (data.size() < 8) {
    error = kInvalidCipherData;
    return false;
  }
  ossl::PkeyPtr key;
  if (!GetRSAKey(KeyUse::Read, key, error)) return false;
  // Assembled in 64 bits so that 4 + length cannot wrap around; the bytes 00 00 01 00 give 256.
  uint64_t length = (uint64_t{data[0]} << 24) | (uint64_t{data[1]} << 16) | (uint64_t{data[2]} << 8) | data[3];
  if (4 + length > data.size()) {
    error = kInvalidCipherFormat;
    return false;
  }
  SecureBytes aesKey;
  if (!RsaOaep(key.get(), false, data.data() + 4, static_cast<size_t>(length), aesKey, error)) return false;
  if (aesKey.size() != kAesKeySize) {
    error = kWrappedKeySize;
    return false;
  }
  // Everything after the wrapped key goes to AES as one sealed text.
  size_t offset = 4 + static_cast<size_t>(length);
  return decryptWithAES(aesKey, data.data() + offset, data.size() - offset, plaintext, error);
}

// Each whole 8-byte big-endian word is added, wrapping modulo 2^64; a trailing partial word is
// left out after the INFO line. A 16-byte machine id gives the sum of its two halves.
int64_t SeedFromBytes(const SecureBytes& bytes) {
  if (bytes.size() % 8 != 0) log::Info(kNotAligned);
  uint64_t sum = 0;
  for (size_t i = 0; i + 8 <= bytes.size(); i += 8) {
    uint64_t word = 0;
    for (size_t k = 0; k < 8; ++k) word = (word << 8) | bytes[i + k];
    sum += word;
  }
  return static_cast<int64_t>(sum);
}

bool GetPerUserKeyBasedOnMachineId(SecureBytes& key, std::string& error) {
  // Emptied first so that every failure below leaves no key behind.
  Erase(key);
  std::string id;
  if (!GetUniqueMachineId(id, error)) return false;
  SecureBytes bytes;
  // The machine id is read as hex, so 32 hex characters give 16 bytes; an odd length, or a non-hex
  // character reported by its offset, fails.
  if (id.size() % 2 != 0) {
    error = "encoding/hex: odd length hex string";
    return false;
  }
  for (size_t i = 0; i < id.size(); i += 2) {
    int high = OPENSSL_hexchar2int(static_cast<unsigned char>(id[i]));
    int low = OPENSSL_hexchar2int(static_cast<unsigned char>(id[i + 1]));
    if (high < 0 || low < 0) {
      error = "encoding/hex: invalid byte at offset " + std::to_string(high < 0 ? i : i + 1);
      return false;
    }
    bytes.push_back(static_cast<uint8_t>(high << 4 | low));
  }
  SecureBytes drawn(32, 0);
  // The deterministic generator, seeded with the word sum, gives the same 32 bytes for the same
  // machine id, which lets the legacy key be rebuilt.
  gorand::SeedAndRead(SeedFromBytes(bytes), drawn.data(), drawn.size());
  // The login name is appended before hashing, so each user of the machine gets a different key;
  // an unknown name gives "" and only the machine part remains.
  std::string login = GetCurrentUserName();
  SecureBytes input = drawn;
  input.insert(input.end(), login.begin(), login.end());
  key.assign(SHA256_DIGEST_LENGTH, 0);
  SHA256(input.data(), input.size(), key.data());
  return true;
}

bool TryDecryptWithLegacyKey(const SecureBytes& data, SecureBytes& plaintext, std::string& error) {
  if (data.empty()) {
    error = kNothingToUnprotect;
    return false;
  }
  SecureBytes key;
  std::string cause;
  // The cause is dropped and replaced by kNoLegacyKey.
  if (!GetPerUserKeyBasedOnMachineId(key, cause) || key.size() < kAesKeySize) {
    error = kNoLegacyKey;
    return false;
  }
  // Legacy data has no RSA header: it is a bare nonce | ciphertext | tag under the first 32 bytes
  // of the SHA-256 key.
  key.resize(kAesKeySize);
  return decryptWithAES(key, data.data(), data.size(), plaintext, error, kInvalidDataSize);
}

bool DecryptBytesWithFallback(const SecureBytes& data, SecureBytes& plaintext, bool& usedLegacy, std::string& error) {
  usedLegacy = false;
  std::string currentError;
  // The current format is tried first and the legacy key only after it fails; usedLegacy tells the
  // caller which one worked.
  if (DecryptBytesWithSecureGPG(data, plaintext, currentError)) return true;
  log::Info(kTryingLegacy);
  std::string legacyError;
  if (TryDecryptWithLegacyKey(data, plaintext, legacyError)) {
    usedLegacy = true;
    return true;
  }
  // Both causes: the current format's is usually the one that matters.
  error = Str(kBothFailed, legacyError) + Str(kCurrentFormatCause, currentError) + ")";
  return false;
}

bool MigrateEncryptedFile(const std::string& path, std::string& error) {
  SecureBytes data;
  std::string cause;
  if (!ReadOwnPrivateFile(path, data, cause)) {
    error = Str(kMigrateRead, cause);
    return false;
  }
  SecureBytes plaintext;
  bool usedLegacy = false;
  if (!DecryptBytesWithFallback(data, plaintext, usedLegacy, cause)) {
    error = Str(kMigrateDecrypt, cause);
    return false;
  }
  // Files already in the current format are left untouched.
  if (!usedLegacy) {
    log::Info(Str(kAlreadyNewPrefix, path) + std::string(kAlreadyNewSuffix));
    return true;
  }
  SecureBytes encrypted;
  // Re-encrypting may create the RSA key when there is none yet.
  if (!EncryptBytesWithSecureGPG(plaintext, encrypted, cause)) {
    log::Error(Str(kReencryptFailedLog, path) + " - " + cause);
    error = Str(kMigrateReencrypt, cause);
    return false;
  }
  // The legacy file is linked to its backup name and the new content then
  // renamed over it, so a crash at any point leaves a readable store.
  std::string backup = path + std::string(kBackupSuffix);
  std::string backupTemp = backup + ".tmp";
  ::unlink(backupTemp.c_str());
  // link keeps the legacy bytes under a second name without copying; rename then replaces any
  // older backup in one step.
  if (::link(path.c_str(), backupTemp.c_str()) != 0 || ::rename(backupTemp.c_str(), backup.c_str()) != 0) {
    error = Str(kMigrateBackup, SystemErrorText("link", backup, errno));
    ::unlink(backupTemp.c_str());
    return false;
  }
  // Only after the backup exists is the path overwritten, atomically, with the current format.
  if (!WriteFileAtomically(path, encrypted, 0600, cause)) {
    error = Str(kMigrateWrite, cause);
    return false;
  }
  log::Info(Str(kMigratedPrefix, path) + std::string(kMigratedSuffix));
  log::Info(Str(kBackupSaved, backup));
  return true;
}

}  // namespace palvine::encryption

