#include "common/utilities/encryption.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <functional>

#include "common/utilities/file_io.h"
#include "tests/support/command.h"
#include "common/utilities/device_identity_for_testing.h"
#include "tests/support/log_capture.h"
#include "tests/support/test_support.h"

namespace palvine::encryption {
namespace {

using test::ReadFile;
using test::RunCommand;
using test::TempDir;
using test::WriteFile;

const std::string kPython = "/usr/bin/python3";

class Encryption : public testing::Test {
 protected:
  void SetUp() override { setenv("HOME", home_.path().c_str(), 1); }
  std::string KeyPath() const { return home_ / ".selvo-palvine/rsa_key.pem"; }
  std::string Peer() const { return test::SourceDir() + "/tests/peers/store_crypto.py"; }
  SecureBytes Encrypt(std::string_view text) {
    SecureBytes out;
    std::string error;
    EXPECT_TRUE(EncryptBytesWithSecureGPG(ToSecureBytes(text), out, error)) << error;
    return out;
  }
  TempDir home_;
};

TEST_F(Encryption, RoundTripUsesAFreshKeyAndNonceEachTime) {
  SecureBytes a = Encrypt("[{\"mOtp\":null}]");
  SecureBytes b = Encrypt("[{\"mOtp\":null}]");
  EXPECT_NE(a, b);
  EXPECT_EQ(a.size(), 4u + 256 + 12 + 15 + 16);
  EXPECT_EQ(a[2], 1);  // length prefix 256, big-endian
  for (const SecureBytes* data : {&a, &b}) {
    SecureBytes plain;
    std::string error;
    ASSERT_TRUE(DecryptBytesWithSecureGPG(*data, plain, error)) << error;
    EXPECT_EQ(AsText(plain), "[{\"mOtp\":null}]");
  }
  struct stat info {};
  ASSERT_EQ(stat(KeyPath().c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  ASSERT_EQ(stat((home_ / ".selvo-palvine").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);
  std::string pem = ReadFile(KeyPath());
  EXPECT_TRUE(pem.starts_with("-----BEGIN RSA PRIVATE KEY-----\n")) << pem.substr(0, 40);
}

TEST_F(Encryption, IndependentImplementationReadsAndWritesTheFormat) {
  SecureBytes stored = Encrypt("profiles \xC3\xA9");
  std::string file = home_ / "store.bin";
  WriteFile(file, AsText(stored));
  auto decrypted = RunCommand({kPython, Peer(), "decrypt", KeyPath(), file});
  ASSERT_EQ(decrypted.status, 0);
  EXPECT_EQ(decrypted.output, "profiles \xC3\xA9");

  std::string written = home_ / "python.bin";
  ASSERT_EQ(RunCommand({kPython, Peer(), "encrypt", KeyPath(), written, "[\"from python\"]"}).status, 0);
  SecureBytes plain;
  std::string error;
  ASSERT_TRUE(DecryptBytesWithSecureGPG(ToSecureBytes(ReadFile(written)), plain, error)) << error;
  EXPECT_EQ(AsText(plain), "[\"from python\"]");
}

TEST_F(Encryption, ErrorTable) {
  SecureBytes good = Encrypt("x");
  SecureBytes flipped = good;
  flipped.back() ^= 1;
  SecureBytes shortGcm(good.begin(), good.begin() + 4 + 256 + 5);
  struct Case {
    const char* name;
    SecureBytes data;
    std::string_view error;
  } cases[] = {
      {"seven bytes", SecureBytes(7, 1), kInvalidCipherData},
      {"length prefix beyond data", SecureBytes{0xFF, 0xFF, 0xFF, 0xFF, 1, 2, 3, 4}, kInvalidCipherFormat},
      {"gcm part shorter than nonce", shortGcm, kCiphertextTooShort},
      {"flipped tag bit", flipped, kGcmFailed},
      {"wrapped key damaged", SecureBytes{0, 0, 0, 4, 1, 2, 3, 4, 5, 6, 7, 8}, kOaepFailed},
  };
  for (const auto& c : cases) {
    SecureBytes plain;
    std::string error;
    EXPECT_FALSE(DecryptBytesWithSecureGPG(c.data, plain, error)) << c.name;
    EXPECT_EQ(error, c.error) << c.name;
  }
  SecureBytes out;
  std::string error;
  EXPECT_FALSE(EncryptBytesWithSecureGPG(SecureBytes{}, out, error));
  EXPECT_EQ(error, kNothingToProtect);
  setenv("HOME", "", 1);
  EXPECT_FALSE(EncryptBytesWithSecureGPG(ToSecureBytes("x"), out, error));
  EXPECT_TRUE(error.starts_with(kNoHome)) << error;
}

TEST_F(Encryption, WrappedKeyOfAnotherSizeIsRejected) {
  // Wrap 16 bytes instead of 32 with the real storage key, the rest as usual.
  Encrypt("x");
  std::string file = home_ / "short-key.bin";
  std::string script =
      "import struct,sys\n"
      "from cryptography.hazmat.primitives import hashes, serialization\n"
      "from cryptography.hazmat.primitives.asymmetric import padding\n"
      "from cryptography.hazmat.primitives.ciphers.aead import AESGCM\n"
      "k=serialization.load_pem_private_key(open(sys.argv[1],'rb').read(),None)\n"
      "o=padding.OAEP(mgf=padding.MGF1(hashes.SHA256()),algorithm=hashes.SHA256(),label=None)\n"
      "w=k.public_key().encrypt(b'0'*16,o)\n"
      "n=b'1'*12\n"
      "open(sys.argv[2],'wb').write(struct.pack('>I',len(w))+w+n+AESGCM(b'0'*16).encrypt(n,b'hi',None))\n";
  ASSERT_EQ(RunCommand({kPython, "-c", script, KeyPath(), file}).status, 0);
  SecureBytes plain;
  std::string error;
  EXPECT_FALSE(DecryptBytesWithSecureGPG(ToSecureBytes(ReadFile(file)), plain, error));
  EXPECT_EQ(error, kWrappedKeySize);
}

TEST_F(Encryption, KeyFileVariants) {
  SecureBytes stored = Encrypt("payload");
  std::string pkcs1 = ReadFile(KeyPath());
  auto body = [&](const std::string& pem) {
    auto start = pem.find('\n') + 1;
    auto end = pem.find("-----END");
    return pem.substr(start, end - start);
  };
  auto pkcs8 = RunCommand({"/usr/bin/openssl", "pkey", "-in", KeyPath()});  // writes PKCS#8 "PRIVATE KEY"
  ASSERT_EQ(pkcs8.status, 0);
  struct Case {
    const char* name;
    std::string content;
    bool opens;
    std::string_view error;
  } cases[] = {
      {"no pem block", "garbage\n", false, kInvalidPem},
      {"pkcs8 content", pkcs8.output, false, kPkcs1Failed},
      {"pkcs1 under another type", "-----BEGIN FOO-----\n" + body(pkcs1) + "-----END FOO-----\n", true, ""},
  };
  for (const auto& c : cases) {
    WriteFile(KeyPath(), c.content);
    SecureBytes plain;
    std::string error;
    EXPECT_EQ(DecryptBytesWithSecureGPG(stored, plain, error), c.opens) << c.name;
    if (c.opens) {
      EXPECT_EQ(AsText(plain), "payload");
    } else {
      EXPECT_EQ(error, c.error) << c.name;
    }
  }
}

TEST_F(Encryption, MissingKeyFileIsNotCreatedByAReadAndBothCausesAreNamed) {
  SecureBytes stored = Encrypt("payload");
  ASSERT_EQ(unlink(KeyPath().c_str()), 0);
  SecureBytes plain;
  bool usedLegacy = true;
  std::string error;
  EXPECT_FALSE(DecryptBytesWithFallback(stored, plain, usedLegacy, error));
  EXPECT_TRUE(error.starts_with(kBothFailed)) << error;
  EXPECT_NE(error.find(std::string(kCurrentFormatCause) + "open " + KeyPath() + ": no such file or directory)"),
            std::string::npos)
      << error;
  EXPECT_FALSE(test::FileExists(KeyPath()));
}

// A key another user could have written is never used: a read fails on it,
// and a write keeps it aside and encrypts to a new key of our own.
TEST_F(Encryption, AKeyOthersCouldHaveWrittenIsNeverUsed) {
  SecureBytes stored = Encrypt("payload");
  std::string planted = ReadFile(KeyPath());
  struct Case {
    const char* name;
    std::function<bool()> plant;
    std::string_view cause;
  } cases[] = {
      {"writable by others", [&] { return chmod(KeyPath().c_str(), 0666) == 0; }, kWritableByOthers},
      {"writable by the group", [&] { return chmod(KeyPath().c_str(), 0620) == 0; }, kWritableByOthers},
      {"owned by another user", [&] { return chown(KeyPath().c_str(), 65534, 65534) == 0; }, kOwnedByAnotherUser},
      {"a symbolic link", [&] {
         WriteFile(home_ / "elsewhere.pem", planted);
         unlink(KeyPath().c_str());
         return symlink((home_ / "elsewhere.pem").c_str(), KeyPath().c_str()) == 0;
       }, "too many levels of symbolic links"},
  };
  for (const auto& c : cases) {
    test::RemoveTree(home_ / ".selvo-palvine");
    mkdir((home_ / ".selvo-palvine").c_str(), 0700);
    WriteFile(KeyPath(), planted);
    if (c.cause == kOwnedByAnotherUser && geteuid() != 0) continue;  // only root can give a file away
    ASSERT_TRUE(c.plant()) << c.name;
    SecureBytes plain;
    std::string error;
    EXPECT_FALSE(DecryptBytesWithSecureGPG(stored, plain, error)) << c.name;
    EXPECT_NE(error.find(c.cause), std::string::npos) << c.name << ": " << error;

    SecureBytes fresh;
    ASSERT_TRUE(EncryptBytesWithSecureGPG(ToSecureBytes("new"), fresh, error)) << c.name << ": " << error;
    struct stat info {};
    ASSERT_EQ(lstat(KeyPath().c_str(), &info), 0) << c.name;
    EXPECT_TRUE(S_ISREG(info.st_mode)) << c.name;
    EXPECT_EQ(info.st_uid, geteuid()) << c.name;
    EXPECT_EQ(info.st_mode & 0777, 0600u) << c.name;
    EXPECT_NE(ReadFile(KeyPath()), planted) << c.name;
    // The planted key opens nothing written now.
    std::string ours = ReadFile(KeyPath());
    WriteFile(KeyPath(), planted);
    EXPECT_FALSE(DecryptBytesWithSecureGPG(fresh, plain, error)) << c.name;
    WriteFile(KeyPath(), ours);
    EXPECT_TRUE(DecryptBytesWithSecureGPG(fresh, plain, error)) << c.name << ": " << error;
  }
}

TEST_F(Encryption, MigratingACurrentFormatFileChangesNothing) {
  SecureBytes stored = Encrypt("payload");
  std::string file = home_ / ".selvo-palvine/profiles.wyqdata";
  WriteFile(file, AsText(stored));
  std::string error;
  EXPECT_TRUE(MigrateEncryptedFile(file, error)) << error;
  EXPECT_EQ(ReadFile(file), std::string(AsText(stored)));
  EXPECT_FALSE(test::FileExists(file + ".legacy.backup"));
}

TEST(EncryptionSeed, SumsBigEndianWordsAndDropsAPartialWord) {
  SecureBytes two{0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 1, 0};
  EXPECT_EQ(SeedFromBytes(two), 257);
  SecureBytes wraps{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0, 2};
  EXPECT_EQ(SeedFromBytes(wraps), 1);
  SecureBytes partial{0, 0, 0, 0, 0, 0, 0, 5, 0xAA};
  EXPECT_EQ(SeedFromBytes(partial), 5);
}

}  // namespace
}  // namespace palvine::encryption

namespace palvine::encryption {
namespace {

// Legacy stores come from the older client; a Go program writes them exactly
// as it did. Without Go on the machine these cases are skipped.
std::string Joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const auto& line : lines) text += line + "\n";
  return text;
}

class LegacyEncryption : public testing::Test {
 protected:
  void SetUp() override {
    if (access("/usr/bin/go", X_OK) != 0) GTEST_SKIP() << "go not installed";
    setenv("HOME", home_.path().c_str(), 1);
    ASSERT_EQ(mkdir((root_ / "etc").c_str(), 0755), 0);
    identity_for_testing::SetRoot(root_.path());
    identity_for_testing::SetLoginName("alice");
  }
  void TearDown() override {
    identity_for_testing::SetRoot("");
    identity_for_testing::SetLoginName(std::nullopt);
  }
  std::string WriteLegacyStore(const std::string& machineId, const std::string& plaintext) {
    test::WriteFile(root_ / "etc/machine-id", machineId + "\n");
    std::string out = home_ / ".selvo-palvine/profiles.wyqdata";
    mkdir((home_ / ".selvo-palvine").c_str(), 0700);
    std::string cache = test::BinaryDir() + "/go-cache";
    auto result = RunCommand({"/usr/bin/env", "GOCACHE=" + cache, "GO111MODULE=off", "GOFLAGS=", "/usr/bin/go", "run",
                              test::SourceDir() + "/tests/peers/legacystore/main.go", machineId, "alice", plaintext,
                              out});
    EXPECT_EQ(result.status, 0) << result.output;
    return out;
  }
  TempDir home_;
  TempDir root_;
};

TEST_F(LegacyEncryption, LegacyStoreIsReadAndMigratedWithABackup) {
  std::string file = WriteLegacyStore("0123456789abcdef0123456789abcdef", "[{\"legacy\":true}]");
  std::string legacyBytes = ReadFile(file);
  test::LogCapture log;
  std::string error;
  ASSERT_TRUE(MigrateEncryptedFile(file, error)) << error;
  EXPECT_EQ(ReadFile(file + ".legacy.backup"), legacyBytes);
  struct stat info {};
  ASSERT_EQ(stat(file.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  SecureBytes plain;
  ASSERT_TRUE(DecryptBytesWithSecureGPG(ToSecureBytes(ReadFile(file)), plain, error)) << error;
  EXPECT_EQ(AsText(plain), "[{\"legacy\":true}]");
  std::string lines = Joined(log.Take());
  EXPECT_NE(lines.find(std::string(kTryingLegacy)), std::string::npos);
  EXPECT_NE(lines.find(std::string(kMigratedPrefix) + file + std::string(kMigratedSuffix)), std::string::npos);
  EXPECT_NE(lines.find(std::string(kBackupSaved) + file + ".legacy.backup"), std::string::npos);
  EXPECT_EQ(lines.find(std::string(kNotAligned)), std::string::npos);
}

TEST_F(LegacyEncryption, UnalignedMachineIdentifierUsesTheWholeWordsOnly) {
  std::string file = WriteLegacyStore("0123456789abcdef0123456789abcd", "[]");
  test::LogCapture log;
  SecureBytes plain;
  std::string error;
  ASSERT_TRUE(TryDecryptWithLegacyKey(ToSecureBytes(ReadFile(file)), plain, error)) << error;
  EXPECT_EQ(AsText(plain), "[]");
  EXPECT_NE(Joined(log.Take()).find(std::string(kNotAligned)), std::string::npos);
}

TEST_F(LegacyEncryption, OtherLoginOrMachineFailsAndNonHexHasNoKey) {
  std::string file = WriteLegacyStore("0123456789abcdef0123456789abcdef", "[]");
  SecureBytes data = ToSecureBytes(ReadFile(file));
  identity_for_testing::SetLoginName("bob");
  SecureBytes plain;
  std::string error;
  EXPECT_FALSE(TryDecryptWithLegacyKey(data, plain, error));
  EXPECT_EQ(error, kGcmFailed);
  test::WriteFile(root_ / "etc/machine-id", "not-hex-at-all-0123456789abcdef\n");
  EXPECT_FALSE(TryDecryptWithLegacyKey(data, plain, error));
  EXPECT_EQ(error, kNoLegacyKey);
  EXPECT_FALSE(TryDecryptWithLegacyKey(SecureBytes{}, plain, error));
  EXPECT_EQ(error, kNothingToUnprotect);
  EXPECT_FALSE(TryDecryptWithLegacyKey(SecureBytes(5, 1), plain, error));
  EXPECT_EQ(error, kNoLegacyKey);  // key is checked before the size
}

}  // namespace
}  // namespace palvine::encryption
