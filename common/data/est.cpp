/*
 * Runs EST enrollment against the endpoints and configurations in the engine state. csrattrs picks
 * the key attributes, a CSR is generated and posted to simpleenroll, and the PKCS#7 certs-only
 * answers of cacerts and simpleenroll become PEM bundles with SHA-256 thumbprints. ReadCertsOnly
 * is the shared decoder; the enrollment path then picks the certificate for the CSR's public key
 * and takes its notAfter as the expiry. Results are written into the working profile only once
 * every step has succeeded.
 */
#include "common/data/est.h"

#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/pkcs7.h>
#include <openssl/x509.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <utility>
#include <vector>

#include "common/data/csr.h"
#include "common/data/engine_state.h"
#include "common/data/service_api.h"
#include "common/logger/log.h"
#include "common/utilities/base64.h"
#include "common/utilities/openssl_ptr.h"

namespace palvine {
namespace {

// Builds Unix seconds from the broken-down UTC fields so no local time zone is involved; e.g.
// 2030-01-02 03:04:05 gives DaysFromCivil(2030, 1, 2) * 86400 + 3 * 3600 + 4 * 60 + 5.
bool NotAfterUtc(const X509* certificate, Time& out, std::string& error) {
  std::tm tm{};
  if (ASN1_TIME_to_tm(X509_get0_notAfter(certificate), &tm) != 1) {
    error = ossl::ErrorText("x509: invalid notAfter time");
    return false;
  }
  int64_t days = DaysFromCivil(int64_t{tm.tm_year} + 1900, static_cast<unsigned>(tm.tm_mon + 1),
                               static_cast<unsigned>(tm.tm_mday));
  out = Time{};
  out.unixSeconds = days * 86400 + tm.tm_hour * 3600 + tm.tm_min * 60 + tm.tm_sec;
  return true;
}

// Decodes the answer and writes the bundle of every certificate it holds;
// `certificates` keeps them (owned by `message`) for the enrollment's checks.
bool ReadCertsOnly(std::string_view body, ossl::Pkcs7Ptr& message, CertificateBundle& out, std::string& error) {
  out = CertificateBundle{};
  SecureBytes der;
  // A base64 error ends here with the decoder's cause; d2i_PKCS7 advances the copy in `cursor`, so
  // `der` keeps its start.
  if (!base64::DecodeStdStrict(body, der, error)) return false;
  const unsigned char* cursor = der.data();
  message.reset(d2i_PKCS7(nullptr, &cursor, static_cast<long>(der.size())));
  if (!message) {
    error = ossl::ErrorText("pkcs7: could not parse the answer");
    return false;
  }
  // `d` is a union whose member depends on the type, so the type is checked before d.sign is read.
  if (!PKCS7_type_is_signed(message.get()) || message->d.sign == nullptr) {
    error = std::string(kNotSignedData);
    return false;
  }
  STACK_OF(X509)* certificates = message->d.sign->cert;
  ossl::BioPtr bio(BIO_new(BIO_s_mem()));
  if (!bio) {
    error = ossl::ErrorText("out of memory");
    return false;
  }
  // A SignedData with no certificate set leaves the BIO empty, so `pem` stays empty and the digest
  // is that of zero bytes.
  for (int i = 0; certificates != nullptr && i < sk_X509_num(certificates); ++i) {
    if (PEM_write_bio_X509(bio.get(), sk_X509_value(certificates, i)) != 1) {
      error = ossl::ErrorText("pem: could not write a certificate");
      return false;
    }
  }
  char* data = nullptr;
  // The returned pointer points into the BIO's own buffer, so the bytes are copied out before the
  // BIO is freed on return.
  long size = BIO_get_mem_data(bio.get(), &data);
  if (size > 0) out.pem.assign(reinterpret_cast<const uint8_t*>(data), reinterpret_cast<const uint8_t*>(data) + size);
  unsigned int digestSize = 0;
  // The digest covers the PEM text, not any certificate's DER, so the thumbprint changes with the
  // number and order of certificates.
  if (EVP_Digest(out.pem.data(), out.pem.size(), out.digest.data(), &digestSize, EVP_sha256(), nullptr) != 1) {
    error = ossl::ErrorText("sha256 failed");
    return false;
  }
  return true;
}

// Only valid after ReadCertsOnly succeeded on `message`, which ensures a SignedData with a
// non-null d.sign.
STACK_OF(X509) * CertificatesOf(const ossl::Pkcs7Ptr& message) { return message->d.sign->cert; }

}  // namespace

std::string Thumbprint(const std::array<uint8_t, 32>& digest) { return base64::EncodeStd(digest.data(), digest.size()); }

bool ProcessCACertificateData(std::string_view body, CertificateBundle& out, std::string& error) {
  ossl::Pkcs7Ptr message;
  return ReadCertsOnly(body, message, out, error);
}

bool ProcessUserCertificateData(std::string_view body, const EVP_PKEY* publicKey, CertificateBundle& out,
                                std::string& error) {
  ossl::Pkcs7Ptr message;
  if (!ReadCertsOnly(body, message, out, error)) return false;
  STACK_OF(X509)* certificates = CertificatesOf(message);
  int count = certificates != nullptr ? sk_X509_num(certificates) : 0;
  if (count == 0) {
    error = std::string(kNoCertificate);
    return false;
  }
  // A chain may come back in either order; the issued certificate is the one
  // for our key, and its expiry is the one that matters.
  for (int i = 0; i < count; ++i) {
    X509* certificate = sk_X509_value(certificates, i);
    const EVP_PKEY* key = X509_get0_pubkey(certificate);
    // A null key on either side skips the certificate; EVP_PKEY_eq compares public keys, so the
    // chain's other certificates are passed over.
    if (publicKey == nullptr || key == nullptr || EVP_PKEY_eq(key, publicKey) != 1) continue;
    // Failed comparisons may leave entries on the OpenSSL error queue; it is cleared so they are
    // not reported with a later error.
    ERR_clear_error();
    return NotAfterUtc(certificate, out.expiry, error);
  }
  ERR_clear_error();
  error = std::string(kNoCertificateForGeneratedKey);
  return false;
}

bool GetCSRAttributes(std::string& body) {
  body.clear();
  // Built on the endpoints record's EST URL, unlike simpleenroll, which uses a network
  // configuration's endpoint; no bearer token is added.
  https::Request request = NewServiceRequest(https::Method::Get, Engine().endPoints.Mest + std::string(kCSRAttrsOperation));
  request.answerKind = https::AnswerKind::Est;
  AnswerRules rules;
  rules.texts = https::kGetTexts;
  rules.refused = std::string(kFailedToAuthenticate);
  rules.marks401 = false;
  // A failed or unreadable csrattrs answer is not fatal: the caller falls back to the default
  // attributes.
  rules.onReadFailure = ReadFailure::Quiet;
  ServiceAnswer answer = SendServiceRequest(request, rules);
  if (answer.readFailed) {
    std::printf("%.*s\n", static_cast<int>(kErrorReadingBody.size()), kErrorReadingBody.data());
    std::fflush(stdout);
    return false;
  }
  if (!answer.ok) return false;
  body.assign(AsText(answer.body));
  log::Info(std::string(kResponseBodyForCsrattr) + log::Outside(body));
  return true;
}

bool DownloadAndSaveCertificates() {
  EngineState& e = Engine();
  https::Request request = NewServiceRequest(https::Method::Get, e.endPoints.Mest + std::string(kCACertsOperation));
  request.answerKind = https::AnswerKind::Est;
  AnswerRules rules;
  rules.texts = https::kGetTexts;
  rules.refused = std::string(kFailedToAuthenticate);
  ServiceAnswer answer = SendServiceRequest(request, rules);
  if (!answer.ok) return false;

  CertificateBundle bundle;
  std::string error;
  if (!ProcessCACertificateData(AsText(answer.body), bundle, error)) {
    log::Error(std::string(kCouldNotParseCACertificates) + error);
    return false;
  }
  std::string thumbprint = Thumbprint(bundle.digest);
  e.CurrentProfile.MCACertPublicPEM.Set(std::move(bundle.pem));
  e.CurrentProfile.MCACertThumbprint = thumbprint;
  log::Info(std::string(kCACertificateThumbprint) + thumbprint);
  return true;
}

bool DownloadCertificateUsingEST() {
  EngineState& e = Engine();
  std::string attributes;
  // A failed fetch falls back to the defaults here; an answer that was fetched but leaves the key
  // undescribed is reduced to the defaults inside setCSRAttributes.
  if (GetCSRAttributes(attributes)) {
    setCSRAttributes(attributes, e.csrAttributes);
  } else {
    log::Error(kCouldntFetchCSRAttributes);
    e.csrAttributes = DefaultCSRAttributes();
  }

  CSRData csr = GenerateCSRData(e.csrAttributes);
  if (!csr.ok) {
    log::Error(kCouldNotGenerateCSR);
    return false;
  }
  // Our own copy of the password is overwritten however the enrollment ends;
  // only the working profile keeps it.
  struct PasswordCopy {
    SecureBytes& password;
    // Runs on every return below, including success, after the profile has taken its own copy; the
    // size stays, only the bytes change.
    ~PasswordCopy() { std::fill(password.begin(), password.end(), static_cast<uint8_t>('*')); }
  } passwordCopy{csr.password};

  // Wired wins over Passpoint, which wins over wireless; wireless is used even when its endpoint
  // is empty. E.g. wired empty and Passpoint set gives Passpoint's endpoint and token.
  const std::string* endpoint = &e.wirelessConfig.MestEndpoint;
  const SecureString* token = &e.wirelessConfig.MestToken;
  if (!e.wiredConfig.MestEndpoint.empty()) {
    endpoint = &e.wiredConfig.MestEndpoint;
    token = &e.wiredConfig.MestToken;
  } else if (!e.passpointConfig.MestEndpoint.empty()) {
    endpoint = &e.passpointConfig.MestEndpoint;
    token = &e.passpointConfig.MestToken;
  }

  https::Request request = NewServiceRequest(https::Method::Post, *endpoint + std::string(kSimpleEnrollOperation));
  request.answerKind = https::AnswerKind::Est;
  SecureBytes authorization = ToSecureBytes(kBearerPrefix);
  // The Authorization value is assembled in SecureBytes, so the token bytes are never copied into
  // a plain string.
  authorization.insert(authorization.end(), token->begin(), token->end());
  request.headers.push_back({std::string(https::kAuthorizationHeader), std::move(authorization)});
  request.AddHeader(https::kContentTypeHeader, kPkcs10ContentType);
  request.body = ToSecureBytes(csr.request);

  AnswerRules rules;
  rules.texts = https::kPostTexts;
  rules.refused = std::string(kFailedToAuthenticate);
  ServiceAnswer answer = SendServiceRequest(request, rules);
  if (!answer.ok) return false;

  // The request is parsed back from its DER to get the public key; if that fails a null key is
  // passed, and an answer holding certificates then fails with the no-matching-key error.
  const unsigned char* cursor = csr.requestDer.data();
  ossl::X509ReqPtr sent(d2i_X509_REQ(nullptr, &cursor, static_cast<long>(csr.requestDer.size())));
  CertificateBundle bundle;
  std::string error;
  if (!ProcessUserCertificateData(AsText(answer.body), sent ? X509_REQ_get0_pubkey(sent.get()) : nullptr, bundle,
                                  error)) {
    log::Error(std::string(kCouldNotParseCertificateData) + error);
    return false;
  }

  // The profile changes only after the answer parsed, so a failed enrollment leaves the earlier
  // certificate and key in place.
  PalvineProfile& p = e.CurrentProfile;
  std::string thumbprint = Thumbprint(bundle.digest);
  p.McertPublicPEM.Set(std::move(bundle.pem));
  p.MexpiresOn = bundle.expiry;
  p.MupdatedOn = Time::NowUtc();
  p.McertPrivatePEM.Set(std::move(csr.privateKey));
  // The old password is overwritten before the new text is assigned.
  Erase(p.McertPassword);
  p.McertPassword.assign(AsText(csr.password));
  p.McertIsEC = csr.isEC;
  p.McertThumbprint = thumbprint;
  log::Info(std::string(kDeviceCertificateThumbprint) + thumbprint);
  p.MAuthFailed = false;
  return true;
}

}  // namespace palvine
