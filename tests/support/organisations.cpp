/*
 * Test helpers for engine tests that involve several organisations. OrganisationScenario builds
 * the JSON a ProvisioningService answers from, and TrustEvery points SSL_CERT_FILE at one bundle
 * joining several services' CAs. The store helpers read and write the encrypted profile file
 * through the engine's own GPG and JSON routines. ConnectionFilesCarry uses OpenSSL to check that
 * a connection's certificate and key files belong to a given profile. FilesHolding searches a
 * folder tree and CallsNaming filters a request journal. The functions share no state; TrustEvery
 * holds its environment change only while it lives.
 */
#include "tests/support/organisations.h"

#include <openssl/pem.h>
#include <openssl/pkcs12.h>
#include <openssl/x509.h>

#include <filesystem>
#include <stdexcept>

#include "common/network_connections.h"
#include "common/utilities/encryption.h"
#include "common/utilities/file_io.h"
#include "common/utilities/openssl_ptr.h"
#include "tests/support/test_support.h"

namespace palvine::test {

nlohmann::json OrganisationScenario(std::string_view organisation, std::string_view ssid, std::string_view identity,
                                    std::string_view accessToken, const nlohmann::json& more) {
  // The "{ca_pem}" and "{base}" values go into the scenario as literal text; this function
  // substitutes nothing in them.
  nlohmann::json scenario = {
      {"token", {{"json", {{"access_token", accessToken}}}}},
      {"userinfo", {{"json", {{"organization_name", organisation}, {"username", "user"}}}}},
      {"wireless",
       {{"json",
         {{"organization_name", organisation}, {"ssid", ssid}, {"auth_method", "EAP-TLS"},
          {"recommended_identity", identity}, {"username", "user"}, {"server_trust_ca", "{ca_pem}"},
          {"est_endpoint", "{base}/est/"}, {"est_token", "est-token"}, {"dual_wired_network", false}}}}}};
  // update replaces top-level keys whole: a `more` of {"wireless": {...}} swaps out the entire
  // default wireless object instead of merging into it.
  scenario.update(more);
  return scenario;
}

TrustEvery::TrustEvery(const std::string& folder, const std::vector<const ProvisioningService*>& services) {
  std::string bundle;
  // CA files are joined in the given order; an empty list gives an empty bundle, and an unreadable
  // CA file adds nothing.
  for (const ProvisioningService* service : services) bundle += ReadFile(service->CaFile());
  std::string path = folder + "/trusted-cas.pem";
  WriteFile(path, bundle);
  // The previous SSL_CERT_FILE state comes back when this object is destroyed.
  env_ = std::make_unique<ScopedEnv>("SSL_CERT_FILE", path);
}

std::vector<PalvineProfile> StoredProfilesIn(const std::string& storePath) {
  SecureBytes plain;
  std::string error;
  std::vector<PalvineProfile> profiles;
  // A decryption failure gives an empty list rather than an error, so a missing or unreadable
  // store looks like a store with no profiles.
  if (!encryption::DecryptBytesWithSecureGPG(ToSecureBytes(ReadFile(storePath)), plain, error)) return profiles;
  // Clearing drops any profiles filled in before the parse failed, so a bad store also gives an
  // empty list.
  if (!FromJsonText(AsText(plain), profiles, error)) profiles.clear();
  return profiles;
}

void WriteStoredProfiles(const std::string& storePath, const std::vector<PalvineProfile>& profiles) {
  SecureBytes encrypted;
  std::string error;
  // If encryption fails, the write is never tried; `error` holds the message of whichever step
  // failed.
  if (!encryption::EncryptBytesWithSecureGPG(ToSecureBytes(ToJsonText(profiles)), encrypted, error) ||
      !WriteFileAtomically(storePath, encrypted, 0600, error)) {
    throw std::runtime_error("store not written: " + error);
  }
}

std::vector<std::string> FilesHolding(const std::string& folder, std::string_view bytes) {
  std::vector<std::string> found;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
    if (!entry.is_regular_file()) continue;
    // Each file is read whole and searched byte for byte, so a match can sit anywhere, including
    // in binary content.
    if (ReadFile(entry.path()).find(bytes) != std::string::npos) found.push_back(entry.path());
  }
  return found;
}

namespace {

// Only the first PEM certificate in the text is read; later ones are ignored, and the result is
// null when there is none.
ossl::X509Ptr FirstCertificateOf(std::string_view pem) {
  ossl::BioPtr bio(BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())));
  return ossl::X509Ptr(PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr));
}

}  // namespace

bool ConnectionFilesCarry(const std::string& dataFolder, std::string_view connection, const PalvineProfile& profile,
                          std::string& why) {
  auto file = [&](std::string_view ending) { return dataFolder + "/" + ConnectionFileName(connection, ending); };
  // A mutable, NUL-terminated copy, because OpenSSL takes the passphrase through a non-const
  // pointer when no callback is given.
  std::string password(profile.McertPassword.data(), profile.McertPassword.size());
  ossl::X509Ptr inFile = FirstCertificateOf(ReadFile(file(kUserFileEnding)));
  if (!inFile) {
    why = "no certificate file";
    return false;
  }
  // The device certificate is the one whose key the profile holds.
  ossl::BioPtr keyBio(BIO_new_mem_buf(profile.McertPrivatePEM.text().data(),
                                      static_cast<int>(profile.McertPrivatePEM.text().size())));
  // First check: the first certificate in the certificate file pairs with the private key stored
  // in the profile.
  ossl::PkeyPtr ownKey(PEM_read_bio_PrivateKey(keyBio.get(), nullptr, nullptr, password.data()));
  if (!ownKey || X509_check_private_key(inFile.get(), ownKey.get()) != 1) {
    why = "the certificate file does not start with the profile's device certificate";
    return false;
  }
  ossl::PkeyPtr key;
  // EC credentials are expected as a PKCS#12 file; all others as a PEM key file.
  if (profile.McertIsEC) {
    std::string p12 = ReadFile(file(kKeyP12FileEnding));
    const unsigned char* cursor = reinterpret_cast<const unsigned char*>(p12.data());
    ossl::Pkcs12Ptr parsed(d2i_PKCS12(nullptr, &cursor, static_cast<long>(p12.size())));
    EVP_PKEY* pkey = nullptr;
    X509* certificate = nullptr;
    STACK_OF(X509)* cas = nullptr;
    // On success PKCS12_parse allocates a key, a certificate and a CA stack; only the key is kept,
    // and the other two are freed below.
    if (!parsed || PKCS12_parse(parsed.get(), password.c_str(), &pkey, &certificate, &cas) != 1) {
      why = "the PKCS#12 file does not open with the profile's password";
      return false;
    }
    key.reset(pkey);
    X509_free(certificate);
    sk_X509_pop_free(cas, X509_free);
  } else {
    std::string pem = ReadFile(file(kKeyPemFileEnding));
    ossl::BioPtr bio(BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())));
    key.reset(PEM_read_bio_PrivateKey(bio.get(), nullptr, nullptr, password.data()));
    if (!key) {
      why = "the key file does not open with the profile's password";
      return false;
    }
  }
  // Second check: the key from the key file pairs with that same certificate. Together with the
  // first check, both keys must match one certificate.
  if (X509_check_private_key(inFile.get(), key.get()) != 1) {
    why = "the key file holds another key";
    return false;
  }
  return true;
}

std::vector<ServiceRequest> CallsNaming(const std::vector<ServiceRequest>& journal, std::string_view connection) {
  std::vector<ServiceRequest> calls;
  for (const auto& call : journal) {
    // Calls with no parameters are skipped; the first parameter must equal `connection` exactly.
    if (!call.params.empty() && call.params[0] == connection) calls.push_back(call);
  }
  return calls;
}

}  // namespace palvine::test
