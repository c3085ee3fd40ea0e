/*
 * Sends HTTPS requests to the provisioning service and turns the answers into engine state. Every
 * request passes through SendServiceRequest, where AnswerRules decide which statuses are accepted,
 * what is logged, whether a 401 marks the current profile, and whether the body is kept. Each
 * fetch function then decodes the body into a record and copies it into Engine() and its
 * CurrentProfile. It reports success by whether a key field came back non-empty. Endpoints must be
 * fetched first, because the token, user-info and event requests take their URLs from
 * Engine().endPoints, and user info is keyed with the token DownloadAccessToken stores.
 */
#include "common/data/service_api.h"

#include <algorithm>
#include <mutex>
#include <utility>

#include "common/data/engine_state.h"
#include "common/data/operation_status.h"
#include "common/utilities/device_identity.h"

namespace palvine {

// ---- the shared request procedure ----

std::string GetUserAgent() {
  // Requests run one at a time, but a lock keeps the build-and-log-once promise
  // even if two ever overlap.
  static std::mutex* mutex = new std::mutex();  // never freed, as the cache
  std::lock_guard lock(*mutex);
  std::string& cache = Engine().userAgentCache;
  // The cache lives in engine state, so only the first call builds and logs it; if BuildUserAgent
  // returns empty text, the next call builds it again.
  if (!cache.empty()) return cache;
  cache = BuildUserAgent();
  log::Info(std::string(kUserAgentLog) + cache);
  return cache;
}

// Sets only the method, URL and user agent; the API key is added separately.
https::Request NewServiceRequest(https::Method method, std::string url) {
  https::Request request;
  request.method = method;
  request.url = std::move(url);
  request.userAgent = GetUserAgent();
  return request;
}

void AddApiKey(https::Request& request, std::string_view key) { request.AddHeader(https::kApiKeyHeader, key); }

ServiceAnswer SendKeyedDownload(https::Method method, std::string url, std::string_view key) {
  https::Request request = NewServiceRequest(method, std::move(url));
  AddApiKey(request, key);
  AnswerRules rules;
  // Only Post selects the post texts; every other method logs with the get texts.
  rules.texts = method == https::Method::Post ? https::kPostTexts : https::kGetTexts;
  rules.refused = std::string(kFailedToAuthenticate);
  rules.trimLineFeeds = true;
  return SendServiceRequest(request, rules);
}

void TrimLineFeeds(SecureBytes& body) {
  size_t end = body.size();
  while (end > 0 && body[end - 1] == '\n') --end;
  size_t begin = 0;
  while (begin < end && body[begin] == '\n') ++begin;
  // Nothing to trim: the body is left in place without a copy.
  if (begin == 0 && end == body.size()) return;
  SecureBytes trimmed(body.begin() + static_cast<std::ptrdiff_t>(begin), body.begin() + static_cast<std::ptrdiff_t>(end));
  // The original buffer is erased before being replaced by the trimmed copy.
  Erase(body);
  body = std::move(trimmed);
}

ServiceAnswer SendServiceRequest(const https::Request& request, const AnswerRules& rules, https::Client* client) {
  ServiceAnswer out;
  // A null client sends through https::Perform.
  https::Response response = client != nullptr ? client->Perform(request) : https::Perform(request);
  // Create and Send failures return with ok false and no status recorded.
  if (response.failure == https::Failure::Create || response.failure == https::Failure::Send) {
    log::Error(https::FailureLine(response, rules.texts));
    return out;
  }
  out.status = response.status;
  // With anyStatus every status is accepted, yet a non-200 one is still logged as refused. A 500
  // is logged, and its body is then read as usual.
  bool accepted = rules.anyStatus ||
                  std::find(rules.accepted.begin(), rules.accepted.end(), response.status) != rules.accepted.end();
  if (!accepted || (rules.anyStatus && response.status != 200)) {
    log::Error(rules.refused + std::to_string(response.status));
    if (rules.marks401 && response.status == 401) Engine().CurrentProfile.MAuthFailed = true;
  }
  if (!accepted) return out;
  // With readBody off, an accepted status is success, and the body and any read failure are
  // ignored.
  if (!rules.readBody) {
    out.ok = true;
    return out;
  }
  if (response.status == 200 && rules.logLength) {
    log::Info(std::string(kResponseSize) + std::to_string(response.declaredLength));
  }
  // After a read failure, only KeepPartial goes on to keep the partial body with ok true; the
  // other modes return with readFailed set.
  if (response.failure == https::Failure::Read) {
    out.readFailed = true;
    if (rules.onReadFailure == ReadFailure::Log) log::Error(https::FailureLine(response, rules.texts));
    if (rules.onReadFailure != ReadFailure::KeepPartial) return out;
  }
  out.body = std::move(response.body);
  if (rules.trimLineFeeds) TrimLineFeeds(out.body);
  out.ok = true;
  return out;
}

// ---- the answer decoders ----

bool AcceptFlatObject(bool parsed, const std::string& parseError, const json::Json& doc, FlatKind kind) {
  // A parse failure logs the parser's message. The Text kind then requires an object of text or
  // null values, while the other kind accepts any object or null.
  if (!parsed) {
    log::Error(std::string(kDecodeFailed) + parseError);
    return false;
  }
  std::string error;
  if (kind == FlatKind::Text) {
    if (IsFlatTextObject(doc, error)) return true;
  } else {
    if (doc.is_null() || doc.is_object()) return true;
    error = json::TopLevelError(doc, "map[string]interface {}");
  }
  log::Error(std::string(kDecodeFailed) + error);
  return false;
}

// Each overload erases the record's secret text; UserInfoData has none.
void WipeRecord(tempAccessTokenData& record) { Erase(record.Tt); }
void WipeRecord(UserInfoData&) {}
void WipeRecord(WiredConfigData& record) { Erase(record.MestToken); }
void WipeRecord(WirelessConfigData& record) { Erase(record.MestToken); }
void WipeRecord(PasspointConfigData& record) { Erase(record.MestToken); }
void WipeRecord(BrowserRedirectData& record) { Erase(record.Mtoken); }

void jsonBytesToEndPoints(const SecureBytes& body, EndPointsData& record) {
  json::Json doc;
  std::string error;
  bool parsed = ParseReceivedJson(AsText(body), doc, error);
  // A rejected answer leaves the record untouched. Otherwise ReadFlat overwrites every field, and
  // absent keys become empty.
  if (!AcceptFlatObject(parsed, error, doc, FlatKind::Text)) return;
  ReadFlat(doc, record);
}

void jsonBytesToAccessTokenData(const SecureBytes& body, tempAccessTokenData& record) {
  // The predicate marks the token text as the field whose emptiness matters for this answer.
  DecodeServiceAnswer(body, record, [](const tempAccessTokenData& r) { return r.Tt.empty(); }, FlatKind::Text);
}

void jsonBytesToUserInfoData(const SecureBytes& body, UserInfoData& record) {
  DecodeServiceAnswer(body, record, [](const UserInfoData& r) { return r.MorganizationName.empty(); },
                      FlatKind::Text);
}

// ---- requests that open an add or a refresh ----

namespace {

bool FetchEndPoints(std::string url) {
  AnswerRules rules;
  rules.texts = https::kEndpointTexts;
  rules.refused = std::string(kFailedToGetConfigurationEndpoints);
  rules.anyStatus = true;
  rules.trimLineFeeds = true;
  https::Request request;  // the endpoint requests carry no header at all
  request.method = https::Method::Get;
  request.url = std::move(url);
  ServiceAnswer answer = SendServiceRequest(request, rules);
  // With anyStatus set, a non-200 answer that was read still has its body decoded here.
  if (!answer.ok) return false;

  EngineState& e = Engine();
  jsonBytesToEndPoints(answer.body, e.endPoints);
  const EndPointsData& ep = e.endPoints;
  if (!ep.Mpasspoint.empty()) log::Info(kPasspointEndpointFound);
  if (!ep.Mwireless.empty()) log::Info(kWirelessEndpointFound);
  if (!ep.MselfServicepoint.empty()) log::Info(kSelfServiceEndpointFound);
  if (!ep.Mwired.empty()) log::Info(kWiredEndpointFound);
  // Engine state and the profile are updated, and the reauth URL is published, even when the
  // result below is false.
  e.CurrentProfile.Mendpoints = ep;
  PublishFailedUrl(ep.MreauthUrl);
  // True when at least one of the four network endpoints came back; the config, token and other
  // endpoints are not counted.
  return !ep.Mpasspoint.empty() || !ep.Mwireless.empty() || !ep.MselfServicepoint.empty() || !ep.Mwired.empty();
}

}  // namespace

// The first add uses the config endpoint from the link payload, while the upgrade uses the stored
// one.
bool GetEndPointsFromServer() { return FetchEndPoints(Engine().browserData.MconfigEndPoint); }

bool GetEndPointsFromServerUpgrade() { return FetchEndPoints(Engine().endPoints.Mconfig); }

bool DownloadAccessToken() {
  EngineState& e = Engine();
  // The token endpoint is posted to, keyed with the link's token.
  ServiceAnswer answer = SendKeyedDownload(https::Method::Post, e.endPoints.Mtoken, e.browserData.Mtoken);
  if (!answer.ok) return false;

  tempAccessTokenData token;
  jsonBytesToAccessTokenData(answer.body, token);
  // The token is stored and copied into the profile even when it is empty.
  e.accessToken.MaccessToken.Set(ToSecureBytes(token.Tt));
  e.CurrentProfile.MaccessToken = e.accessToken;
  // Read before WipeRecord erases the text it depends on.
  bool received = !token.Tt.empty();
  WipeRecord(token);
  return received;
}

bool DownloadUserInfo() {
  EngineState& e = Engine();
  // Keyed with the access token that DownloadAccessToken stored.
  ServiceAnswer answer =
      SendKeyedDownload(https::Method::Get, e.endPoints.MuserInfo, e.accessToken.MaccessToken.text());
  if (!answer.ok) return false;

  UserInfoData info;
  jsonBytesToUserInfoData(answer.body, info);
  // Copied into engine state first, then moved into the profile; reversing the two would copy a
  // moved-from record.
  e.userInfo = info;
  e.CurrentProfile.MuserInfo = std::move(info);
  return !e.userInfo.MorganizationName.empty();
}

bool SendEventLog(const ProvisioningEvent& event, std::string_view url, const std::optional<SecureBytes>& key) {
  EngineState& e = Engine();
  EventsArray events;
  // emplace makes the list present, so the event is written as [event] and not null.
  events.ProvisioningEvents.emplace().push_back(event);

  // An empty url falls back to the events endpoint, and an absent key falls back to the access
  // token.
  https::Request request = NewServiceRequest(https::Method::Post, std::string(url.empty() ? e.endPoints.Mevents : url));
  AddApiKey(request, key ? AsText(*key) : e.accessToken.MaccessToken.text());
  request.AddHeader(https::kContentTypeHeader, https::kJsonContentType);
  request.body = ToJsonBytes(events);
  request.eventPost = true;

  AnswerRules rules;
  rules.texts = https::kEventTexts;
  rules.refused = std::string(kFailedToGetProperResponse);
  rules.accepted = {200, 204};
  // Event posts accept 200 or 204, never mark the profile on a 401, and ignore the body.
  rules.marks401 = false;
  rules.readBody = false;
  return SendServiceRequest(request, rules).ok;
}

}  // namespace palvine
