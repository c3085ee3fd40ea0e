#pragma once
// Encryption at rest of the profile store.
//
// Current format: u32 big-endian L | RSA-OAEP(SHA-256) wrapped AES key (L bytes)
// | 12-byte nonce | AES-256-GCM ciphertext | 16-byte tag, under the per-user
// storage key ~/.selvo-palvine/rsa_key.pem. Legacy format: nonce | ciphertext |
// tag under a key derived from the machine identifier and the login name.

#include <string>
#include <string_view>

#include "common/utilities/secure_bytes.h"

namespace palvine::encryption {

inline constexpr std::string_view kNothingToProtect = "nothing to protect";
inline constexpr std::string_view kNothingToUnprotect = "nothing to unprotect";
inline constexpr std::string_view kNoHome = "failed to get user home directory: ";
inline constexpr std::string_view kNoKeyFolder = "failed to create directory for RSA key: ";
inline constexpr std::string_view kPemEncodeFailed = "failed to encode PEM to file: ";
inline constexpr std::string_view kInvalidPem = "invalid PEM format";
inline constexpr std::string_view kInvalidCipherData = "invalid cipher data";
inline constexpr std::string_view kInvalidCipherFormat = "invalid cipher format";
inline constexpr std::string_view kCiphertextTooShort = "ciphertext too short";
inline constexpr std::string_view kInvalidDataSize = "invalid data size";
inline constexpr std::string_view kNoLegacyKey = "no legacy key available to decrypt";
inline constexpr std::string_view kBothFailed = "failed to decrypt with both new and legacy methods: ";
inline constexpr std::string_view kMigrateRead = "failed to read file for migration: ";
inline constexpr std::string_view kMigrateDecrypt = "failed to decrypt file for migration: ";
inline constexpr std::string_view kMigrateReencrypt = "failed to re-encrypt with new method: ";
inline constexpr std::string_view kMigrateBackup = "failed to backup original file: ";
inline constexpr std::string_view kMigrateWrite = "failed to write migrated file: ";
inline constexpr std::string_view kNonceFailed = "Failed to generate nonce: ";
inline constexpr std::string_view kGcmFailed = "cipher: message authentication failed";
inline constexpr std::string_view kOaepFailed = "crypto/rsa: decryption error";
inline constexpr std::string_view kPkcs1Failed = "x509: failed to parse PKCS#1 RSA private key";
inline constexpr std::string_view kWrappedKeySize = "unwrapped key is not 32 bytes";
inline constexpr std::string_view kNotAligned = "data is not 64 bit aligned";

// Log texts.
inline constexpr std::string_view kGeneratedKey = "Generated new RSA key at ";
inline constexpr std::string_view kTryingLegacy = "GPG decryption failed, trying legacy machine ID-based decryption";
inline constexpr std::string_view kReencryptFailedLog = "Failed to re-encrypt with new GPG method: ";
inline constexpr std::string_view kRestoreFailedLog = "Failed to restore backup file after write failure: ";
inline constexpr std::string_view kAlreadyNewPrefix = "File ";
inline constexpr std::string_view kAlreadyNewSuffix = " is already using new encryption format";
inline constexpr std::string_view kMigratedPrefix = "Successfully migrated ";
inline constexpr std::string_view kMigratedSuffix = " from legacy to GPG encryption";
inline constexpr std::string_view kBackupSaved = "Legacy backup saved as ";
inline constexpr std::string_view kBackupSuffix = ".legacy.backup";
inline constexpr std::string_view kKeyFileName = "rsa_key.pem";
inline constexpr std::string_view kKeyUnreadableSuffix = ".unreadable-";
inline constexpr std::string_view kForeignKeyMovedAside = "Storage key not owned by this user kept as ";
inline constexpr std::string_view kCurrentFormatCause = " (current format: ";

// Each returns true on success; on failure `error` holds the cause.
bool EncryptBytesWithSecureGPG(const SecureBytes& plaintext, SecureBytes& out, std::string& error);
bool DecryptBytesWithSecureGPG(const SecureBytes& data, SecureBytes& plaintext, std::string& error);
bool TryDecryptWithLegacyKey(const SecureBytes& data, SecureBytes& plaintext, std::string& error);
bool DecryptBytesWithFallback(const SecureBytes& data, SecureBytes& plaintext, bool& usedLegacy, std::string& error);
bool MigrateEncryptedFile(const std::string& path, std::string& error);

// Legacy key derivation (exposed for tests): SHA-256 over 32 bytes of the
// deterministic generator seeded from the machine identifier, then the login name.
bool GetPerUserKeyBasedOnMachineId(SecureBytes& key, std::string& error);
// Sum of big-endian u64 words; logs the alignment message for a partial word.
int64_t SeedFromBytes(const SecureBytes& bytes);

// AES-256-GCM with the 12-byte nonce in front (exposed for tests).
bool encryptWithAES(const SecureBytes& key, const SecureBytes& plaintext, SecureBytes& out, std::string& error);
bool decryptWithAES(const SecureBytes& key, const uint8_t* data, size_t size, SecureBytes& plaintext,
                    std::string& error, std::string_view tooShortText = kCiphertextTooShort);

}  // namespace palvine::encryption
