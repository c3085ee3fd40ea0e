// PKCS#12 files of EC keys, read back with the openssl command line.

#include "common/utilities/pkcs12.h"

#include <gtest/gtest.h>
#include <openssl/pkcs12.h>
#include <openssl/x509.h>
#include <unistd.h>

#include <algorithm>
#include <regex>
#include <string>
#include <vector>

#include "common/data/csr.h"
#include "tests/support/command.h"
#include "tests/support/test_support.h"

namespace palvine {
namespace {

using test::CaptureFd;
using test::ReadFile;
using test::RunCommand;
using test::TempDir;
using test::WriteFile;

// Substring search, used to find expected lines anywhere in the text openssl prints.
bool Contains(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }

// Puts the program name in front, so callers pass only the subcommand and its options, and args[1]
// names that subcommand in the failure message. A status other than wantStatus is recorded as a
// non-fatal failure, and the output is still returned. The caller's own checks then show what
// openssl printed.
std::string Openssl(std::vector<std::string> args, int wantStatus = 0) {
  args.insert(args.begin(), "openssl");
  auto run = RunCommand(args);
  EXPECT_EQ(run.status, wantStatus) << args[1] << ": " << run.output;
  return run.output;
}

// Collects each certificate PEM block in the order it appears. The body pattern [^-]* cannot cross
// a dash, so each match stops at its own END line and adjacent blocks are matched separately. Each
// block keeps its trailing newline, so it can compare equal to a PEM file read back whole.
std::vector<std::string> PemBlocks(const std::string& text) {
  std::vector<std::string> blocks;
  std::regex block("-----BEGIN CERTIFICATE-----\n[^-]*-----END CERTIFICATE-----\n");
  for (auto it = std::sregex_iterator(text.begin(), text.end(), block); it != std::sregex_iterator(); ++it) {
    blocks.push_back(it->str());
  }
  return blocks;
}

// A device key enrolled with the second of three test CAs.
class Pkcs12 : public ::testing::Test {
 protected:
  // Builds an EC P-256 key and request, then three self-signed CAs, then a leaf that ca2 signs
  // from the DER request with serial 7. ca_ holds ca1, ca2 and ca3 in that order, so ca_[1] is the
  // leaf's issuer. The password goes to a file with a trailing newline, so openssl can read it
  // with -passin file: and it never appears on a command line.
  void SetUp() override {
    CSRAttributes attributes;
    attributes.KeyType = kKeyTypeEC;
    attributes.CurveEC = CSRCurve::P256;
    {
      // The generator's standard error is captured only for this inner scope, which keeps its
      // output out of the test log.
      CaptureFd quiet(STDERR_FILENO);
      data_ = GenerateCSRData(attributes);
    }
    ASSERT_TRUE(data_.ok);
    for (int i = 1; i <= 3; ++i) {
      std::string name = "ca" + std::to_string(i);
      Openssl({"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:P-256", "-nodes", "-keyout",
               dir_ / (name + ".key"), "-out", dir_ / (name + ".pem"), "-subj", "/CN=Test CA " + std::to_string(i),
               "-days", "2"});
      ca_.push_back(ReadFile(dir_ / (name + ".pem")));
    }
    // The request is written as raw DER bytes, which is why the next command passes -inform DER.
    WriteFile(dir_ / "req.der", std::string(data_.requestDer.begin(), data_.requestDer.end()));
    Openssl({"x509", "-req", "-inform", "DER", "-in", dir_ / "req.der", "-CA", dir_ / "ca2.pem", "-CAkey",
             dir_ / "ca2.key", "-set_serial", "7", "-days", "1", "-out", dir_ / "leaf.pem"});
    leaf_ = ReadFile(dir_ / "leaf.pem");
    WriteFile(dir_ / "pass", std::string(AsText(data_.password)) + "\n");
  }

  // These accessors turn the secure buffers into plain strings for PKCS12Data and for openssl.
  // AllCas joins ca1, ca2 and ca3 in that order.
  std::string Key() const { return std::string(AsText(data_.privateKey)); }
  std::string Password() const { return std::string(AsText(data_.password)); }
  std::string AllCas() const { return ca_[0] + ca_[1] + ca_[2]; }

  // Every call writes the same path, so each call replaces the file written before.
  std::string Write(const SecureBytes& p12) {
    std::string path = dir_ / "key.p12";
    WriteFile(path, AsText(p12));
    return path;
  }

  TempDir dir_;
  CSRData data_;
  std::vector<std::string> ca_;
  std::string leaf_;
};

// The certificate argument holds ca_[1] as well as the leaf, and all three CAs are passed. Even
// so, the file must hold exactly two certificate bags: the leaf first, then ca_[0] alone. ca_[1],
// the leaf's real issuer, is left out in both input orders.
TEST_F(Pkcs12, DeviceCertificateFirstThenOnlyTheFirstCa) {
  // The issued certificate may come leaf-last or leaf-first.
  for (const auto& certificates : {ca_[1] + leaf_, leaf_ + ca_[1]}) {
    SecureBytes p12;
    std::string error;
    ASSERT_TRUE(PKCS12Data(Key(), certificates, AllCas(), Password(), p12, error)) << error;
    std::string path = Write(p12);

    std::string info =
        Openssl({"pkcs12", "-in", path, "-info", "-nokeys", "-passin", "file:" + (dir_ / "pass")});
    // These lines are matched as exact text, so any change in iteration count, salt length, MAC
    // digest or cipher fails here. The three-line block also fixes the order of the two safes: the
    // encrypted certificate safe comes first, then the plain data safe whose only bag is the
    // shrouded key.
    EXPECT_TRUE(Contains(info, "MAC: sha256, Iteration 2048\n")) << info;
    EXPECT_TRUE(Contains(info, "MAC length: 32, salt length: 16\n")) << info;
    EXPECT_TRUE(Contains(info, "PKCS7 Encrypted data: PBES2, PBKDF2, AES-256-CBC, Iteration 2048, PRF hmacWithSHA256\n"
                               "Certificate bag\nCertificate bag\nPKCS7 Data\n"
                               "Shrouded Keybag: PBES2, PBKDF2, AES-256-CBC, Iteration 2048, PRF hmacWithSHA256\n"))
        << info;

    std::vector<std::string> blocks = PemBlocks(info);
    ASSERT_EQ(blocks.size(), 2u) << info;
    EXPECT_EQ(blocks[0], leaf_);
    EXPECT_EQ(blocks[1], ca_[0]);

    // Local key id: SHA-1 of the device certificate, on its bag and the key's only.
    std::string fingerprint = Openssl({"x509", "-in", dir_ / "leaf.pem", "-noout", "-fingerprint", "-sha1"});
    std::smatch hex;
    ASSERT_TRUE(std::regex_search(fingerprint, hex, std::regex("Fingerprint=([0-9A-F:]+)")));
    std::string keyId = hex[1].str();
    // openssl prints the fingerprint as hex separated by colons, while -info prints localKeyID as
    // hex separated by blanks with a trailing blank. The colons are therefore swapped for blanks
    // before matching.
    std::replace(keyId.begin(), keyId.end(), ':', ' ');
    std::string certificateBag = "Bag Attributes\n    localKeyID: " + keyId + " \nsubject=CN = TZP-Test\n";
    EXPECT_TRUE(Contains(info, certificateBag)) << info;
    // The CA bag carries no attributes, so the key id links only the leaf's bag and the key bag.
    EXPECT_TRUE(Contains(info, "Bag Attributes: <No Attributes>\nsubject=CN = Test CA 1\n")) << info;

    // -nodes prints the key decrypted, so its public half can be derived for the comparisons
    // below.
    std::string keys = Openssl({"pkcs12", "-in", path, "-nocerts", "-nodes", "-passin", "file:" + (dir_ / "pass")});
    EXPECT_TRUE(Contains(keys, "Bag Attributes\n    localKeyID: " + keyId + " \nKey Attributes: <No Attributes>\n"))
        << keys;

    // The key inside is the device key, and it matches the device certificate.
    WriteFile(dir_ / "out.pem", keys);
    WriteFile(dir_ / "in.pem", Key());
    // The public key is compared three ways: from the key inside the file, from the input key, and
    // from the leaf. This proves the file holds the device key and that it pairs with the
    // certificate, without comparing private encodings.
    std::string inside = Openssl({"pkey", "-in", dir_ / "out.pem", "-pubout"});
    EXPECT_EQ(inside, Openssl({"pkey", "-in", dir_ / "in.pem", "-pubout"}));
    EXPECT_EQ(inside, Openssl({"x509", "-in", dir_ / "leaf.pem", "-noout", "-pubkey"}));
  }
}

// A file opened with another password must fail its MAC check. Matching openssl's MAC message
// makes sure the refusal is not some other parsing error.
TEST_F(Pkcs12, WrongPasswordIsRefused) {
  SecureBytes p12;
  std::string error;
  ASSERT_TRUE(PKCS12Data(Key(), leaf_, ca_[0], Password(), p12, error)) << error;
  std::string path = Write(p12);
  WriteFile(dir_ / "wrong", "not-the-password\n");
  auto run = RunCommand({"openssl", "pkcs12", "-in", path, "-noout", "-passin", "file:" + (dir_ / "wrong")});
  EXPECT_NE(run.status, 0) << run.output;
  EXPECT_TRUE(Contains(run.output, "Mac verify error")) << run.output;
}

// Unpacks a PBES2 AlgorithmIdentifier and returns the PBKDF2 salt length in bytes. It returns -1
// when the algorithm is not PBES2, its parameters do not unpack, the key function is not PBKDF2,
// or the salt is not an octet string. cipher is set once the PBES2 parameters unpack. iterations
// and prf are set only when the PBKDF2 parameters unpack as well. A missing PRF is reported as
// hmacWithSHA1, the PBKDF2 default.
int Pbes2Salt(const X509_ALGOR* algorithm, int& iterations, int& prf, int& cipher) {
  const ASN1_OBJECT* oid = nullptr;
  int type = 0;
  const void* value = nullptr;
  X509_ALGOR_get0(&oid, &type, &value, algorithm);
  if (OBJ_obj2nid(oid) != NID_pbes2 || type != V_ASN1_SEQUENCE) return -1;
  auto* pbe2 = static_cast<PBE2PARAM*>(
      ASN1_TYPE_unpack_sequence(ASN1_ITEM_rptr(PBE2PARAM), algorithm->parameter));
  if (pbe2 == nullptr) return -1;
  int salt = -1;
  cipher = OBJ_obj2nid(pbe2->encryption->algorithm);
  if (OBJ_obj2nid(pbe2->keyfunc->algorithm) == NID_id_pbkdf2) {
    auto* kdf = static_cast<PBKDF2PARAM*>(
        ASN1_TYPE_unpack_sequence(ASN1_ITEM_rptr(PBKDF2PARAM), pbe2->keyfunc->parameter));
    if (kdf != nullptr) {
      salt = kdf->salt->type == V_ASN1_OCTET_STRING ? kdf->salt->value.octet_string->length : -1;
      iterations = static_cast<int>(ASN1_INTEGER_get(kdf->iter));
      prf = kdf->prf ? OBJ_obj2nid(kdf->prf->algorithm) : NID_hmacWithSHA1;
      PBKDF2PARAM_free(kdf);
    }
  }
  PBE2PARAM_free(pbe2);
  return salt;
}

// The DER is parsed directly rather than through openssl's printout. That way the salt length can
// be read from the MAC, from the certificate safe's encryption and from the key bag's encryption.
TEST_F(Pkcs12, SaltsAre16BytesEverywhere) {
  SecureBytes p12;
  std::string error;
  ASSERT_TRUE(PKCS12Data(Key(), leaf_, AllCas(), Password(), p12, error)) << error;
  const unsigned char* p = p12.data();
  // d2i_PKCS12 advances p, not p12's own storage, which stays owned by the buffer.
  PKCS12* file = d2i_PKCS12(nullptr, &p, static_cast<long>(p12.size()));
  ASSERT_NE(file, nullptr);

  const ASN1_OCTET_STRING* macSalt = nullptr;
  const ASN1_INTEGER* macIterations = nullptr;
  PKCS12_get0_mac(nullptr, nullptr, &macSalt, &macIterations, file);
  ASSERT_NE(macSalt, nullptr);
  EXPECT_EQ(ASN1_STRING_length(macSalt), 16);
  EXPECT_EQ(ASN1_INTEGER_get(macIterations), 2048);

  STACK_OF(PKCS7)* safes = PKCS12_unpack_authsafes(file);
  ASSERT_NE(safes, nullptr);
  // Two safes in a fixed order: the certificates inside a password-encrypted PKCS#7, then the key
  // inside a plain data PKCS#7.
  ASSERT_EQ(sk_PKCS7_num(safes), 2);
  PKCS7* certificates = sk_PKCS7_value(safes, 0);
  PKCS7* keys = sk_PKCS7_value(safes, 1);
  ASSERT_EQ(OBJ_obj2nid(certificates->type), NID_pkcs7_encrypted);
  ASSERT_EQ(OBJ_obj2nid(keys->type), NID_pkcs7_data);

  int iterations = 0, prf = 0, cipher = 0;
  EXPECT_EQ(Pbes2Salt(certificates->d.encrypted->enc_data->algorithm, iterations, prf, cipher), 16);
  EXPECT_EQ(iterations, 2048);
  EXPECT_EQ(prf, NID_hmacWithSHA256);
  EXPECT_EQ(cipher, NID_aes_256_cbc);

  STACK_OF(PKCS12_SAFEBAG)* bags = PKCS12_unpack_p7data(keys);
  ASSERT_NE(bags, nullptr);
  ASSERT_EQ(sk_PKCS12_SAFEBAG_num(bags), 1);
  const PKCS12_SAFEBAG* keyBag = sk_PKCS12_SAFEBAG_value(bags, 0);
  ASSERT_EQ(PKCS12_SAFEBAG_get_nid(keyBag), NID_pkcs8ShroudedKeyBag);
  const X509_ALGOR* keyAlgorithm = nullptr;
  X509_SIG_get0(PKCS12_SAFEBAG_get0_pkcs8(keyBag), &keyAlgorithm, nullptr);
  // Reset here so that values left over from the certificate safe cannot satisfy the key bag's
  // checks.
  iterations = prf = cipher = 0;
  EXPECT_EQ(Pbes2Salt(keyAlgorithm, iterations, prf, cipher), 16);
  EXPECT_EQ(iterations, 2048);
  EXPECT_EQ(prf, NID_hmacWithSHA256);
  EXPECT_EQ(cipher, NID_aes_256_cbc);

  // Only the unpacked stacks and the parsed file are freed. The pointers taken with get0 above are
  // borrowed from them.
  sk_PKCS12_SAFEBAG_pop_free(bags, PKCS12_SAFEBAG_free);
  sk_PKCS7_pop_free(safes, PKCS7_free);
  PKCS12_free(file);
}

// For every unreadable input, PKCS12Data must do four things: return false, empty the output that
// held stale bytes, set error, and log that exact error as one [ERRO] line. The password must
// never appear in what it logs.
TEST_F(Pkcs12, InputsThatCannotBeReadFailWithTheirText) {
  CSRData rsa;
  {
    CaptureFd quiet(STDERR_FILENO);
    // An RSA key from the default attributes is refused under the private key message, while the
    // fixture's EC key from the same generator is accepted.
    rsa = GenerateCSRData(DefaultCSRAttributes());
  }
  ASSERT_TRUE(rsa.ok);
  // A block with correct markers but a body that is not a certificate. The expected error here is
  // the parse prefix followed by further text, unlike an input that has no block at all.
  const std::string garbageBlock = "-----BEGIN CERTIFICATE-----\nAAAA\n-----END CERTIFICATE-----\n";
  struct FailCase {
    std::string key, certificates, ca;
    std::string error;  // exact, or a prefix when it ends in ": "
  };
  const FailCase cases[] = {
      {Key(), leaf_, "", std::string(kFailedToParseCACertificate) + std::string(kNoPemBlock)},
      {Key(), leaf_, "not a certificate", std::string(kFailedToParseCACertificate) + std::string(kNoPemBlock)},
      {Key(), leaf_, garbageBlock, std::string(kFailedToParseCACertificate)},
      {"", leaf_, ca_[0], std::string(kFailedToParsePrivateKey) + std::string(kNoPemBlock)},
      {std::string(AsText(rsa.privateKey)), leaf_, ca_[0], std::string(kFailedToParsePrivateKey)},
      {Key(), "", ca_[0], std::string(kFailedToParseCertificate) + std::string(kNoPemBlock)},
      {Key(), garbageBlock, ca_[0], std::string(kFailedToParseCertificate)},
      {Key(), AllCas(), ca_[0], std::string(kFailedToParseCertificate) + std::string(kNoCertificateForPrivateKey)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.error);
    SecureBytes p12 = ToSecureBytes("stale");
    std::string error;
    // Standard error is captured separately for each case, so the log check sees only this call's
    // output.
    CaptureFd err(STDERR_FILENO);
    EXPECT_FALSE(PKCS12Data(c.key, c.certificates, c.ca, Password(), p12, error));
    std::string logged = err.Finish();
    EXPECT_TRUE(p12.empty());
    // An expected text ending in ": " fixes only the prefix, and more text must follow it. Any
    // other expected text must match exactly.
    if (c.error.ends_with(": ")) {
      EXPECT_EQ(error.rfind(c.error, 0), 0u) << error;
      EXPECT_GT(error.size(), c.error.size());
    } else {
      EXPECT_EQ(error, c.error);
    }
    EXPECT_TRUE(Contains(logged, "[ERRO]:" + error + "\n")) << logged;
    EXPECT_FALSE(Contains(logged, Password()));
  }
}

}  // namespace
}  // namespace palvine
