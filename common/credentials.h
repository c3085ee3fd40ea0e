#pragma once
// The user's credentials at the provisioning service: the list of one stored
// profile (newest credential per device, this machine's marked) and the
// revocation of one device's newest credential.

#include <string>
#include <string_view>
#include <vector>

#include "common/data/records.h"
#include "common/utilities/secure_bytes.h"

namespace palvine {

// Paths appended to the profile's self-service endpoint.
inline constexpr std::string_view kCertificatesPath = "/certificates";
inline constexpr std::string_view kRevokeCertificatePath = "/revoke_certificate";

// Step log texts.
inline constexpr std::string_view kFindingProfileStep = "0. Finding given profile data..";
inline constexpr std::string_view kInvalidIndexNote = "Invalid index\n";
inline constexpr std::string_view kErrorParsingIndexNote = "Error parsing index\n";
inline constexpr std::string_view kListingStep = "2.. Listing network credentials entry..";
inline constexpr std::string_view kListingSucceeded = "Fetching Network Credentials Successful\n";
inline constexpr std::string_view kListingFailed = "Failed fetching network credentials\n";
inline constexpr std::string_view kRevokingStep = " 2.. Revoking network credentials entry..";
inline constexpr std::string_view kRevokingSucceeded = " Revoked network credentials successfully for  ";
inline constexpr std::string_view kRevokingFailed = " Failed revoking network credentials for  ";

// Error messages of the operation result.
inline constexpr std::string_view kErrorListing = "Unable to fetch network credential details";
inline constexpr std::string_view kErrorRevoking = "Unable to revoke network credential details";
inline constexpr std::string_view kNoCertificates = "No certificates available in _certificateData";

// Log texts.
inline constexpr std::string_view kErrorParsingJson = "Error parsing JSON: ";
inline constexpr std::string_view kFailedToDownloadCertificates = "Failed to download certificates";
inline constexpr std::string_view kRevokeRefusedSerial = "Failed to revoke certificate with serial: ";
inline constexpr std::string_view kRevokeRefusedCode = ", response code: ";
inline constexpr std::string_view kFailedToParseRevokeResponse = "Failed to parse revoke response: ";
inline constexpr std::string_view kSuccessfullyRevoked = "Successfully revoked certificate ";
inline constexpr std::string_view kCertificateNotRevoked = "Certificate not revoked. Response: ";

// The query parameter names of a revocation.
inline constexpr std::string_view kIssuerParameter = "issuer";
inline constexpr std::string_view kSerialParameter = "serial";
inline constexpr std::string_view kSubjectParameter = "subject";

// The credential list of the stored profile at `indexText` (empty text when
// there is none) and the operation result document.
struct CredentialListOutcome {
  std::string list;
  std::string document;
};
CredentialListOutcome SSProfileList(std::string_view indexText);

// Revokes the newest credential of `deviceIdentifier` in the list of the
// stored profile at `indexText`; the operation result document.
std::string SSRevokeProfile(std::string_view indexText, std::string_view deviceIdentifier);

// GET url + "/certificates" (API key only when `key` is not empty). True when
// the answer was decoded, also without any credential; `out` then holds the
// list text (empty without credentials) and `certificateData` the list.
bool DownloadCertificate(std::string_view key, const std::string& url, std::string& out);

// Lists again and sends one revocation per listed credential of the device.
// True when at least one was answered with `revoked` true.
bool RevokeCertificate(std::string_view key, const std::string& url, std::string_view deviceIdentifier);

// The credential decoder: the answer read as the record, with no second
// reading. On failure logs the retry line and gives the reader's message.
bool jsonBytesToCertificateData(const SecureBytes& body, Certificates& record, std::string& error);

// Marks the first credential of this machine and moves it to the front; the
// others keep their order and lose any mark the service gave them.
void setCertificateCurrentDevice(std::vector<Certificate>& list);

// The list text from `certificateData`: the newest credential per device,
// this machine's marked, latest `valid_to` first. False (with kNoCertificates)
// when the list holds none.
bool GetMostRecentCertificatesJSON(std::string& out, std::string& error);

// Prints a list text to standard output, indented, this machine's first; a
// text that is no such list is not printed.
void SSProfileListFormat(std::string_view text);

}  // namespace palvine
