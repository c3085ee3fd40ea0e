/*
 * Fetches a profile's credential list from its self-service endpoint, reduces it to the newest
 * credential per device with this machine's marked, and revokes one device's credentials.
 * SSProfileList and SSRevokeProfile are the entry points: each resolves the stored profile from
 * its index text, runs DownloadCertificate or RevokeCertificate, writes step texts into the shared
 * operation result and returns that result encoded. DownloadCertificate puts the received list in
 * the engine-wide certificateData, then replaces it with the processed list read back from its own
 * JSON text. RevokeCertificate downloads first and then walks that stored list, so it always
 * revokes from a fresh, processed copy.
 */
#include "common/credentials.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <mutex>
#include <utility>

#include "common/data/engine_state.h"
#include "common/data/https_client.h"
#include "common/data/operation_status.h"
#include "common/data/record_fields.h"
#include "common/data/service_api.h"
#include "common/logger/log.h"
#include "common/profile_list.h"
#include "common/utilities/device_identity.h"
#include "common/utilities/json_codec.h"
#include "common/utilities/percent_escape.h"

namespace palvine {
namespace {

// One credential of a device identifier per group: the one with the latest
// `valid_to`, the earlier in the list on a tie. Groups keep the place of
// their first credential.
std::vector<Certificate> NewestPerDevice(const std::vector<Certificate>& list) {
  // Worked example: A valid to 2027, B to 2028, A to 2029 gives group A→0, B→1; the third entry
  // replaces kept[0], leaving A(2029), B(2028). Before is strict, so equal expiries keep the
  // earlier entry.
  std::vector<Certificate> kept;
  std::map<std::string, size_t> group;
  for (const Certificate& c : list) {
    auto [at, added] = group.try_emplace(c.DeviceIdentifier, kept.size());
    if (added) {
      kept.push_back(c);
    } else if (kept[at->second].ValidTo.Before(c.ValidTo)) {
      kept[at->second] = c;
    }
  }
  return kept;
}

void SortLatestFirst(std::vector<Certificate>& list) {
  // The comparator puts the later ValidTo first, and stable_sort keeps list order among equal
  // expiries. Order is by expiry alone, so a credential moved to the front by
  // setCertificateCurrentDevice stays there only if no other expiry is later.
  std::stable_sort(list.begin(), list.end(),
                   [](const Certificate& a, const Certificate& b) { return b.ValidTo.Before(a.ValidTo); });
}

// The fields of a credential that the standard-output print shows.
struct DisplaySSProfileFormat {
  std::string DeviceIdentifier;
  std::string DeviceDescription;
  Time ValidFrom;
  Time ValidTo;
  Time RevokedAt;
  bool CurrentDevice = false;
};

struct DisplaySSProfileListFormat {
  std::optional<std::vector<DisplaySSProfileFormat>> Certificates;
};

}  // namespace

namespace fields {

template <>
struct Form<DisplaySSProfileFormat> {
  using R = DisplaySSProfileFormat;
  static constexpr std::string_view name = "DisplaySSProfileFormat";
  // Each Of pairs a JSON key with a member; this tuple is what Decode and Write use for the type.
  static constexpr auto list = std::tuple(
      Of(keys::kDeviceIdentifier, &R::DeviceIdentifier), Of(keys::kDeviceDescription, &R::DeviceDescription),
      Of(keys::kValidFrom, &R::ValidFrom), Of(keys::kValidTo, &R::ValidTo), Of(keys::kRevokedAt, &R::RevokedAt),
      Of(keys::kCurrentDevice, &R::CurrentDevice));
};

template <>
struct Form<DisplaySSProfileListFormat> {
  static constexpr std::string_view name = "DisplaySSProfileListFormat";
  static constexpr auto list = std::tuple(Of(keys::kCertificates, &DisplaySSProfileListFormat::Certificates));
};

}  // namespace fields

namespace {

// Start of both operations: the stored profile at the index becomes the
// working profile. False with the index texts in the operation result.
bool FindProfile(std::string_view indexText, PalvineProfile& profile, std::string& stepLog) {
  // The shared result is cleared first, so texts from an earlier operation never appear in this
  // one's failure.
  ResetOperationResult();
  std::string message;
  IndexError failure = getProfileByStringIndex(indexText, profile, message);
  if (failure != IndexError::None) {
    DisplayProfileOperationFormat& result = LastOperationResult();
    // The note tells an out-of-range index apart from index text that did not parse; either way
    // the detail starts with the finding step.
    result.detail = std::string(kFindingProfileStep) +
                    std::string(failure == IndexError::Range ? kInvalidIndexNote : kErrorParsingIndexNote);
    result.error = message;
    return false;
  }
  stepLog.append(kFindingProfileStep).append(kStepDone);
  // The found profile becomes the current profile only on success; a failed lookup leaves the
  // current profile as it was.
  SetCurrentProfile(profile);
  return true;
}

}  // namespace

bool jsonBytesToCertificateData(const SecureBytes& body, Certificates& record, std::string& error) {
  // Unlike the other service answers the credential list has no flat second
  // reading: a list that does not decode is no list.
  record = Certificates{};
  // The record is reset first, so nothing from its previous value survives a decode.
  if (FromReceivedJson(AsText(body), record, error)) return true;
  log::Info(std::string(kDecodeRetrying) + error);
  return false;
}

void setCertificateCurrentDevice(std::vector<Certificate>& list) {
  // Only the engine knows which device this is: a mark from the service would
  // offer another device's credential as this one's.
  for (Certificate& c : list) c.CurrentDevice = false;
  // Only the first credential whose identifier equals this machine's UUID is marked. The rotate
  // moves it to the front and shifts the ones before it back one place in their order: X, Y, M, Z
  // becomes M, X, Y, Z.
  std::string uuid = GetUUID();
  auto mine = std::find_if(list.begin(), list.end(),
                           [&uuid](const Certificate& c) { return c.DeviceIdentifier == uuid; });
  if (mine == list.end()) return;
  mine->CurrentDevice = true;
  std::rotate(list.begin(), mine, mine + 1);
}

bool GetMostRecentCertificatesJSON(std::string& out, std::string& error) {
  out.clear();
  const auto& all = Engine().certificateData.Certificates;
  // An absent or empty list sets the error and leaves out empty; DownloadCertificate relies on
  // that empty text.
  if (!all || all->empty()) {
    error = std::string(kNoCertificates);
    return false;
  }
  Certificates newest;
  newest.Certificates = NewestPerDevice(*all);
  // Marked after the reduction, so the kept credential of this machine is
  // the marked one even when the answer lists an older one first.
  setCertificateCurrentDevice(*newest.Certificates);
  SortLatestFirst(*newest.Certificates);
  out = ToJsonText(newest);
  return true;
}

void SSProfileListFormat(std::string_view text) {
  json::Json doc;
  std::string error;
  // Text that does not parse or decode prints nothing, as happens with the empty text of a profile
  // without credentials.
  if (!json::Parse(text, doc, error)) return;
  DisplaySSProfileListFormat list;
  if (!fields::Decode(doc, list, error)) return;

  if (list.Certificates) {
    // Display order is this device first, then latest expiry; ties keep the given order.
    std::stable_sort(list.Certificates->begin(), list.Certificates->end(),
                     [](const DisplaySSProfileFormat& a, const DisplaySSProfileFormat& b) {
                       if (a.CurrentDevice != b.CurrentDevice) return a.CurrentDevice;
                       return b.ValidTo.Before(a.ValidTo);
                     });
  }
  json::Writer w(json::Style::Indented);
  fields::Write(w, list);
  std::string printed = w.Text() + "\n";
  std::fwrite(printed.data(), 1, printed.size(), stdout);
  std::fflush(stdout);
}

bool DownloadCertificate(std::string_view key, const std::string& url, std::string& out) {
  out.clear();
  https::Request request = NewServiceRequest(https::Method::Get, url + std::string(kCertificatesPath));
  // With an empty key the request goes out without an API key.
  if (!key.empty()) AddApiKey(request, key);
  AnswerRules rules;
  rules.texts = https::kGetTexts;
  rules.refused = std::string(kFailedToAuthenticate);
  rules.onReadFailure = ReadFailure::KeepPartial;
  ServiceAnswer answer = SendServiceRequest(request, rules);
  if (!answer.ok) return false;

  EngineState& e = Engine();
  Certificates received;
  std::string error;
  if (!jsonBytesToCertificateData(answer.body, received, error)) {
    log::Error(std::string(kErrorParsingJson) + error);
    return false;
  }
  // The raw answer is stored before processing, so it remains the engine's list whenever the
  // processed text does not read back.
  e.certificateData = std::move(received);

  // Without credentials the list text is empty and nothing is said about it.
  std::string unused;
  // The processed text, with one credential per device, this machine marked and the latest expiry
  // first, is what the caller receives in out.
  GetMostRecentCertificatesJSON(out, unused);
  // The engine-wide list becomes the processed one, read back from the text;
  // an empty text does not read and the answer's empty list stays.
  Certificates processed;
  // After this, RevokeCertificate iterates the processed list, which holds at most one credential
  // per device identifier.
  if (jsonBytesToCertificateData(ToSecureBytes(out), processed, error)) e.certificateData = std::move(processed);
  return true;
}

bool RevokeCertificate(std::string_view key, const std::string& url, std::string_view deviceIdentifier) {
  std::string unused;
  if (!DownloadCertificate(key, url, unused)) {
    log::Error(kFailedToDownloadCertificates);
    return false;
  }
  // Sharing one client lets every revocation request of this call reuse it instead of building one
  // each.
  https::Client client;  // one client for every revocation of this call
  bool revoked = false;
  const std::string revokeUrl = url + std::string(kRevokeCertificatePath);
  // A copy of the list; when it is absent the loop does not run and the call returns false.
  const std::vector<Certificate> listed = Engine().certificateData.Certificates.value_or(std::vector<Certificate>{});
  for (const Certificate& c : listed) {
    std::string cause;
    // The URL check runs for every listed credential before the device filter, so a bad URL is
    // logged once per credential and nothing is revoked.
    if (!https::CheckUrl(revokeUrl, cause)) {
      log::Error(std::string(https::kRevokeParseUrlFailed) + cause);
      continue;
    }
    if (c.DeviceIdentifier != deviceIdentifier) continue;

    https::Request request = NewServiceRequest(
        https::Method::Get, WithQueryParameters(revokeUrl, {{std::string(kIssuerParameter), c.IssuerDer},
                                                            {std::string(kSerialParameter), c.Serial},
                                                            {std::string(kSubjectParameter), c.SubjectDer}}));
    AddApiKey(request, key);
    AnswerRules rules;
    rules.texts = https::kRevokeTexts;
    // The refusal text names the credential's serial so a log line identifies which revocation was
    // refused.
    rules.refused = std::string(kRevokeRefusedSerial) + c.Serial + std::string(kRevokeRefusedCode);
    rules.marks401 = false;
    rules.logLength = false;
    ServiceAnswer answer = SendServiceRequest(request, rules, &client);
    if (!answer.ok) continue;

    RevokeResponse response;
    std::string error;
    if (!FromReceivedJson(AsText(answer.body), response, error)) {
      log::Error(std::string(kFailedToParseRevokeResponse) + error);
      continue;
    }
    if (response.Revoked) {
      log::Info(kSuccessfullyRevoked);
    } else {
      log::Warn(std::string(kCertificateNotRevoked) + log::Outside(AsText(answer.body)));
    }
    // True when any matching credential was reported revoked; failed requests and undecodable
    // answers are skipped, not fatal.
    revoked = revoked || response.Revoked;
  }
  return revoked;
}

CredentialListOutcome SSProfileList(std::string_view indexText) {
  OperationGuard operation;
  CredentialListOutcome outcome;
  PalvineProfile profile;
  std::string stepLog;
  if (FindProfile(indexText, profile, stepLog)) {
    stepLog.append(kListingStep);
    DisplayProfileOperationFormat& result = LastOperationResult();
    if (DownloadCertificate(profile.MaccessToken.MaccessToken.text(), profile.Mendpoints.MselfServicepoint,
                            outcome.list)) {
      // On success the list is also printed in display order, while outcome.list keeps the
      // engine's order.
      SSProfileListFormat(outcome.list);
      result.detail = stepLog.append(kListingSucceeded);
      result.result = true;
    } else {
      outcome.list.clear();
      result.detail = stepLog.append(kListingFailed);
      result.error = std::string(kErrorListing);
    }
  }
  // Secrets are wiped on every path, including a failed lookup, where the profile may be empty.
  WipeSecrets(profile);
  // The document carries whatever the shared result holds, FindProfile's failure texts included.
  outcome.document = EncodeOperationResult(LastOperationResult());
  return outcome;
}

std::string SSRevokeProfile(std::string_view indexText, std::string_view deviceIdentifier) {
  OperationGuard operation;
  PalvineProfile profile;
  std::string stepLog;
  if (FindProfile(indexText, profile, stepLog)) {
    stepLog.append(kRevokingStep);
    DisplayProfileOperationFormat& result = LastOperationResult();
    if (RevokeCertificate(profile.MaccessToken.MaccessToken.text(), profile.Mendpoints.MselfServicepoint,
                          deviceIdentifier)) {
      // Both outcomes end the detail with the device identifier that was asked for.
      result.detail = stepLog.append(kRevokingSucceeded).append(deviceIdentifier);
      result.result = true;
    } else {
      result.detail = stepLog.append(kRevokingFailed).append(deviceIdentifier);
      result.error = std::string(kErrorRevoking);
    }
  }
  WipeSecrets(profile);
  return EncodeOperationResult(LastOperationResult());
}

}  // namespace palvine
