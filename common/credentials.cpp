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

namespace palvine {
namespace {

bool IsUnreserved(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
         c == '_' || c == '~';
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// "+" is a blank; a broken escape fails the component.
bool QueryUnescape(std::string_view text, std::string& out) {
  out.clear();
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '+') {
      out.push_back(' ');
    } else if (c == '%') {
      if (i + 2 >= text.size()) return false;
      int high = HexValue(text[i + 1]);
      int low = HexValue(text[i + 2]);
      if (high < 0 || low < 0) return false;
      out.push_back(static_cast<char>(high * 16 + low));
      i += 2;
    } else {
      out.push_back(c);
    }
  }
  return true;
}

// One credential of a device identifier per group: the one with the latest
// `valid_to`, the earlier in the list on a tie. Groups keep the place of
// their first credential.
std::vector<Certificate> NewestPerDevice(const std::vector<Certificate>& list) {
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
  ResetOperationResult();
  std::string message;
  IndexError failure = getProfileByStringIndex(indexText, profile, message);
  if (failure != IndexError::None) {
    DisplayProfileOperationFormat& result = LastOperationResult();
    result.detail = std::string(kFindingProfileStep) +
                    std::string(failure == IndexError::Range ? kInvalidIndexNote : kErrorParsingIndexNote);
    result.error = message;
    return false;
  }
  stepLog.append(kFindingProfileStep).append(kStepDone);
  SetCurrentProfile(profile);
  return true;
}

}  // namespace

std::string QueryEscape(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    unsigned char byte = static_cast<unsigned char>(c);
    if (IsUnreserved(byte)) {
      out.push_back(c);
    } else if (byte == ' ') {
      out.push_back('+');
    } else {
      out.push_back('%');
      out.push_back(kHex[byte >> 4]);
      out.push_back(kHex[byte & 0x0F]);
    }
  }
  return out;
}

std::string WithQueryParameters(std::string_view url,
                                const std::vector<std::pair<std::string, std::string>>& parameters) {
  std::string_view rest = url.substr(0, url.find('#'));
  size_t mark = rest.find('?');
  std::string_view base = rest.substr(0, mark);
  std::string_view query = mark == std::string_view::npos ? std::string_view() : rest.substr(mark + 1);

  // The URL's own parameters; pieces that do not read as one are dropped.
  std::map<std::string, std::vector<std::string>> values;
  while (!query.empty()) {
    size_t amp = query.find('&');
    std::string_view piece = query.substr(0, amp);
    query = amp == std::string_view::npos ? std::string_view() : query.substr(amp + 1);
    if (piece.empty() || piece.find(';') != std::string_view::npos) continue;
    size_t eq = piece.find('=');
    std::string name, value;
    if (!QueryUnescape(piece.substr(0, eq), name)) continue;
    if (eq != std::string_view::npos && !QueryUnescape(piece.substr(eq + 1), value)) continue;
    values[name].push_back(std::move(value));
  }
  for (const auto& [name, value] : parameters) values[name] = {value};

  std::string out(base);
  out.push_back('?');
  bool first = true;
  for (const auto& [name, list] : values) {
    for (const std::string& value : list) {
      if (!first) out.push_back('&');
      first = false;
      out.append(QueryEscape(name)).append("=").append(QueryEscape(value));
    }
  }
  return out;
}

bool jsonBytesToCertificateData(const SecureBytes& body, Certificates& record, std::string& error) {
  // Unlike the other service answers the credential list has no flat second
  // reading: a list that does not decode is no list.
  record = Certificates{};
  if (FromReceivedJson(AsText(body), record, error)) return true;
  log::Info(std::string(kDecodeRetrying) + error);
  return false;
}

void setCertificateCurrentDevice(std::vector<Certificate>& list) {
  // Only the engine knows which device this is: a mark from the service would
  // offer another device's credential as this one's.
  for (Certificate& c : list) c.CurrentDevice = false;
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
  if (!json::Parse(text, doc, error)) return;
  DisplaySSProfileListFormat list;
  if (!fields::Decode(doc, list, error)) return;

  if (list.Certificates) {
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
  e.certificateData = std::move(received);

  // Without credentials the list text is empty and nothing is said about it.
  std::string unused;
  GetMostRecentCertificatesJSON(out, unused);
  // The engine-wide list becomes the processed one, read back from the text;
  // an empty text does not read and the answer's empty list stays.
  Certificates processed;
  if (jsonBytesToCertificateData(ToSecureBytes(out), processed, error)) e.certificateData = std::move(processed);
  return true;
}

bool RevokeCertificate(std::string_view key, const std::string& url, std::string_view deviceIdentifier) {
  std::string unused;
  if (!DownloadCertificate(key, url, unused)) {
    log::Error(kFailedToDownloadCertificates);
    return false;
  }
  https::Client client;  // one client for every revocation of this call
  bool revoked = false;
  const std::string revokeUrl = url + std::string(kRevokeCertificatePath);
  const std::vector<Certificate> listed = Engine().certificateData.Certificates.value_or(std::vector<Certificate>{});
  for (const Certificate& c : listed) {
    std::string cause;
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
    revoked = revoked || response.Revoked;
  }
  return revoked;
}

CredentialListOutcome SSProfileList(std::string_view indexText) {
  std::lock_guard operation(OperationLock());
  CredentialListOutcome outcome;
  PalvineProfile profile;
  std::string stepLog;
  if (FindProfile(indexText, profile, stepLog)) {
    stepLog.append(kListingStep);
    DisplayProfileOperationFormat& result = LastOperationResult();
    if (DownloadCertificate(profile.MaccessToken.MaccessToken.text(), profile.Mendpoints.MselfServicepoint,
                            outcome.list)) {
      SSProfileListFormat(outcome.list);
      result.detail = stepLog.append(kListingSucceeded);
      result.result = true;
    } else {
      outcome.list.clear();
      result.detail = stepLog.append(kListingFailed);
      result.error = std::string(kErrorListing);
    }
  }
  WipeSecrets(profile);
  outcome.document = EncodeOperationResult(LastOperationResult());
  return outcome;
}

std::string SSRevokeProfile(std::string_view indexText, std::string_view deviceIdentifier) {
  std::lock_guard operation(OperationLock());
  PalvineProfile profile;
  std::string stepLog;
  if (FindProfile(indexText, profile, stepLog)) {
    stepLog.append(kRevokingStep);
    DisplayProfileOperationFormat& result = LastOperationResult();
    if (RevokeCertificate(profile.MaccessToken.MaccessToken.text(), profile.Mendpoints.MselfServicepoint,
                          deviceIdentifier)) {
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
