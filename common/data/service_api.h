#pragma once
// Requests to the provisioning service: the shared request procedure (headers,
// status check, 401 marking, reading the answer), the requests that open
// every add and refresh, the provisioning event, and the answer decoders that
// read an answer first as its record and then once more as a flat object.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/data/https_client.h"
#include "common/data/records.h"
#include "common/logger/log.h"
#include "common/utilities/json_codec.h"
#include "common/utilities/secure_bytes.h"

namespace palvine {

// Log texts of the request functions (the failure texts of the three failure
// kinds are the HTTPS client's).
inline constexpr std::string_view kResponseSize = "Response String is of size - ";
inline constexpr std::string_view kFailedToGetConfigurationEndpoints = "Failed to get configuration endpoints :";
inline constexpr std::string_view kFailedToAuthenticate = "Failed to authenticate, response is :";
inline constexpr std::string_view kFailedToGetProperResponse = "Failed to get proper response, response code is :";
inline constexpr std::string_view kCouldNotRetriveJson = "Could not retrive JSON encoded data : ";
inline constexpr std::string_view kPasspointEndpointFound = "Passpoint endpoint found";
inline constexpr std::string_view kWirelessEndpointFound = "Wireless endpoint found";
inline constexpr std::string_view kSelfServiceEndpointFound = "Self Service endpoint found";
inline constexpr std::string_view kWiredEndpointFound = "Wired endpoint found";
inline constexpr std::string_view kUserAgentLog = "UserAgent:";

// ---- the shared request procedure ----

// What to do when the status and headers arrived but the body did not.
enum class ReadFailure {
  Log,          // log the read-failure text and its cause; the request fails
  Quiet,        // the request fails; the caller reports it
  KeepPartial,  // go on with the bytes that arrived
};

// How one request function judges and reads an answer.
struct AnswerRules {
  https::FailureTexts texts = https::kGetTexts;
  std::string refused;               // logged with the status code in decimal
  std::vector<long> accepted{200};   // statuses that let the request go on
  bool anyStatus = false;            // every status goes on; non-200 still logs `refused`
  bool marks401 = true;              // a 401 marks the working profile authentication-failed
  bool readBody = true;              // false: the answer body is ignored
  bool logLength = true;             // on 200: kResponseSize and the declared length
  ReadFailure onReadFailure = ReadFailure::Log;
  bool trimLineFeeds = false;        // drop line feeds at both ends of the body
};

struct ServiceAnswer {
  bool ok = false;          // sent, status accepted and (where read) the body read
  long status = 0;          // 0 when no answer arrived
  bool readFailed = false;  // the status arrived, the body did not arrive whole
  SecureBytes body;
};

// The User-Agent every request carries: built on first use, logged once,
// then reused for the life of the process (held in the engine state).
std::string GetUserAgent();

// A request of the given method and URL that carries the User-Agent.
https::Request NewServiceRequest(https::Method method, std::string url);
// Adds the API-key header; an empty key is sent as a present, empty header.
void AddApiKey(https::Request& request, std::string_view key);
// The download of a provisioning answer under an API key: a request of that
// method and URL carrying `key`, a refusal logged as kFailedToAuthenticate,
// line feeds trimmed from the body.
ServiceAnswer SendKeyedDownload(https::Method method, std::string url, std::string_view key);

// Sends the request (on `client` when given, else on a client of its own),
// logs each failure once with the rules' texts and marks a 401.
ServiceAnswer SendServiceRequest(const https::Request& request, const AnswerRules& rules,
                                 https::Client* client = nullptr);

// Removes every "\n" at the start and at the end.
void TrimLineFeeds(SecureBytes& body);

// ---- requests that open an add or a refresh ----

// Endpoint list from the provisioning link's configuration URL (an add) or
// from the endpoint list's own configuration URL (a refresh). True when one of
// the Passpoint, wireless, self-service or wired endpoints is set.
bool GetEndPointsFromServer();
bool GetEndPointsFromServerUpgrade();
// Access token for the link's one-time token; true when it is non-empty.
bool DownloadAccessToken();
// User information for the access token; true when organization_name is set.
bool DownloadUserInfo();
// Posts one event to `url` (the events endpoint when empty) with `key` (the
// in-memory access token when absent; an empty key is sent empty). True on
// 200 or 204. Bounded in time: nothing waits for its outcome.
bool SendEventLog(const ProvisioningEvent& event, std::string_view url = {},
                  const std::optional<SecureBytes>& key = std::nullopt);

// ---- the answer decoders ----

enum class FlatKind {
  Text,  // every value text or null
  Any,   // values of any type
};

// The second reading's gate: `doc` (when it parsed) is an object of that kind
// or null. Otherwise logs kDecodeFailed with the reason and gives false.
bool AcceptFlatObject(bool parsed, const std::string& parseError, const json::Json& doc, FlatKind kind);

// Overwrites the secrets a decoded record may hold before it is dropped.
void WipeRecord(tempAccessTokenData& record);
void WipeRecord(UserInfoData& record);
void WipeRecord(WiredConfigData& record);
void WipeRecord(WirelessConfigData& record);
void WipeRecord(PasspointConfigData& record);
void WipeRecord(BrowserRedirectData& record);

// The decoder family: `record` starts empty; the answer is decoded as the
// record; when that fails (kDecodeRetrying is logged and the record emptied)
// or `keyEmpty` holds, it is read once more as a flat object that sets every
// field.
template <class Record, class KeyEmpty>
void DecodeServiceAnswer(const SecureBytes& body, Record& record, KeyEmpty keyEmpty, FlatKind kind) {
  WipeRecord(record);
  record = Record{};
  json::Json doc;
  std::string error;
  bool parsed = ParseReceivedJson(AsText(body), doc, error);
  bool decoded = parsed && Decode(doc, record, error);
  if (!decoded) {
    log::Info(std::string(kDecodeRetrying) + error);
    WipeRecord(record);
    record = Record{};
  }
  if (decoded && !keyEmpty(record)) return;
  if (!AcceptFlatObject(parsed, error, doc, kind)) return;
  ReadFlat(doc, record);
}

// Flat object of text only; on success all ten endpoints are replaced (a
// missing key gives empty text), on failure `record` is left as it was.
void jsonBytesToEndPoints(const SecureBytes& body, EndPointsData& record);
void jsonBytesToAccessTokenData(const SecureBytes& body, tempAccessTokenData& record);
void jsonBytesToUserInfoData(const SecureBytes& body, UserInfoData& record);

}  // namespace palvine
