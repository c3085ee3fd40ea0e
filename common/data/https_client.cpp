/*
 * Wraps libcurl for the engine's HTTPS requests. A request is first validated (control characters
 * and percent escapes in the URL, header names and values, https only), then sent on one easy
 * handle per Client with TLS 1.2 or newer, peer and host verification, HTTP/1.1, at most ten
 * redirects, and time and size limits. Header and body callbacks fill a Transfer, which tracks
 * each header block so only the last block that is neither informational nor followed becomes the
 * response, refuses cross-origin redirects when a credential header is sent, and stops the body at
 * the answer kind's limit. Every failure comes back as a Response with a Create, Send or Read kind
 * and a cause.
 */
#include "common/data/https_client.h"

#include <curl/curl.h>
#include <openssl/crypto.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace palvine::https {
namespace {

// Atomics, so the testing setters and Perform may run on different threads; the event-post total
// is in milliseconds, the others in seconds.
std::atomic<long long> gEventPostLimitMs{kEventPostLimit.count()};
std::atomic<long long> gStallLimitS{kStallLimit.count()};
std::atomic<long long> gTotalLimitS{kTotalLimit.count()};


struct EasyDeleter {
  void operator()(CURL* curl) const { curl_easy_cleanup(curl); }
};
using EasyPtr = std::unique_ptr<CURL, EasyDeleter>;

// The header lines carry tokens: wipe libcurl's copies before freeing them.
struct SlistDeleter {
  void operator()(curl_slist* list) const {
    for (curl_slist* item = list; item != nullptr; item = item->next) {
      if (item->data != nullptr) OPENSSL_cleanse(item->data, std::strlen(item->data));
    }
    curl_slist_free_all(list);
  }
};
using SlistPtr = std::unique_ptr<curl_slist, SlistDeleter>;

struct UrlDeleter {
  void operator()(CURLU* url) const { curl_url_cleanup(url); }
};

bool IsTokenChar(unsigned char c) {
  if (std::isalnum(c)) return true;
  // strchr also matches the string's terminating NUL, so byte 0 has to be excluded explicitly.
  return std::strchr("!#$%&'*+-.^_`|~", c) != nullptr && c != 0;
}

bool IsHex(char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; }

// Length of a leading "scheme:" (0 when the URL has none).
size_t SchemeLength(std::string_view url) {
  if (url.empty() || !std::isalpha(static_cast<unsigned char>(url[0]))) return 0;
  for (size_t i = 1; i < url.size(); ++i) {
    char c = url[i];
    if (c == ':') return i;
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.') return 0;
  }
  return 0;
}

std::string Lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

}  // namespace

void GlobalInit() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

bool CheckUrl(std::string_view url, std::string& cause) {
  for (char c : url) {
    unsigned char byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7f) {
      cause = "invalid control character in URL";
      return false;
    }
  }
  if (!url.empty() && url[0] == ':') {
    cause = "missing protocol scheme";
    return false;
  }
  // The query runs from '?' to the first '#'; a '?' after '#' belongs to the fragment, so then
  // nothing is skipped. E.g. "a/%zz?b=%zz" fails on the first "%zz" only.
  size_t query = url.find('?');
  size_t fragment = url.find('#');
  if (query != std::string_view::npos && fragment != std::string_view::npos && fragment < query) {
    query = std::string_view::npos;
  }
  for (size_t i = 0; i < url.size(); ++i) {
    if (query != std::string_view::npos && i >= query && (fragment == std::string_view::npos || i < fragment)) {
      continue;
    }
    if (url[i] != '%') continue;
    // A '%' needs two hex digits after it; i + 2 >= size catches a '%' in the last two places, and
    // substr then shows what is there.
    if (i + 2 >= url.size() || !IsHex(url[i + 1]) || !IsHex(url[i + 2])) {
      cause = "invalid URL escape \"" + std::string(url.substr(i, 3)) + "\"";
      return false;
    }
  }
  size_t scheme = SchemeLength(url);
  if (scheme > 0 && url.substr(scheme, 3) == "://") {
    std::unique_ptr<CURLU, UrlDeleter> parsed(curl_url());
    std::string text(url);
    CURLUcode code = parsed ? curl_url_set(parsed.get(), CURLUPART_URL, text.c_str(), CURLU_NON_SUPPORT_SCHEME)
                            : CURLUE_OUT_OF_MEMORY;
    if (code != CURLUE_OK) {
      cause = curl_url_strerror(code);
      return false;
    }
  }
  return true;
}

namespace {

bool CheckHeaders(const Request& request, std::string& cause) {
  auto checkOne = [&cause](std::string_view name, std::string_view value) {
    if (name.empty()) {
      cause = "invalid header field name \"\"";
      return false;
    }
    for (char c : name) {
      if (!IsTokenChar(static_cast<unsigned char>(c))) {
        cause = "invalid header field name \"" + std::string(name) + "\"";
        return false;
      }
    }
    for (char c : value) {
      unsigned char byte = static_cast<unsigned char>(c);
      if (byte < 0x20 || byte == 0x7f) {
        cause = "invalid header field value for \"" + CanonicalHeaderName(name) + "\"";
        return false;
      }
    }
    return true;
  };
  for (const auto& header : request.headers) {
    if (!checkOne(header.name, AsText(header.value))) return false;
  }
  // The User-Agent, kept apart from the header list, is held to the same rules.
  if (request.userAgent && !checkOne(kUserAgentHeader, *request.userAgent)) return false;
  return true;
}

// On failure curl_slist_append returns null and the old list stays owned by `list`.
bool Append(SlistPtr& list, const char* line) {
  curl_slist* grown = curl_slist_append(list.get(), line);
  if (grown == nullptr) return false;
  (void)list.release();  // grown is the same list, one item longer
  list.reset(grown);
  return true;
}

// "Name: value", or "Name;" which makes libcurl send the header with an empty value.
bool AppendHeader(SlistPtr& list, std::string_view name, std::string_view value) {
  // The line is built in SecureBytes and erased once libcurl has made its own copy, so the token
  // does not linger in this buffer.
  SecureBytes line;
  std::string canonical = CanonicalHeaderName(name);
  line.reserve(canonical.size() + value.size() + 3);
  line.insert(line.end(), canonical.begin(), canonical.end());
  if (value.empty()) {
    line.push_back(';');
  } else {
    line.push_back(':');
    line.push_back(' ');
    line.insert(line.end(), value.begin(), value.end());
  }
  line.push_back('\0');
  bool appended = Append(list, reinterpret_cast<const char*>(line.data()));
  Erase(line);
  return appended;
}

// 304 is excluded: it carries no location to follow.
bool IsRedirectStatus(long status) { return status >= 300 && status < 400 && status != 304; }

// What the callbacks collect during one transfer. Only the header block of
// the answer that is not followed any further counts as the final one.
struct Transfer {
  Response* response = nullptr;
  CURL* curl = nullptr;
  // Status, Location and headers of the block being read; a status line resets them.
  long blockStatus = 0;
  bool blockHasLocation = false;
  std::string blockLocation;
  std::vector<std::pair<std::string, std::string>> blockHeaders;
  // Set once the final block is stored; header lines after it are trailers and ignored.
  bool finalHeaders = false;
  size_t bodyLimit = 0;
  bool overLimit = false;
  bool sameOriginOnly = false;  // the request carries a credential
  bool refusedRedirect = false;
};

struct Origin {
  std::string scheme;
  std::string host;
  std::string port;
  bool operator==(const Origin&) const = default;
};

// Scheme, host and port of `url`, read relative to `base` when given, as
// libcurl reads a Location when it follows one.
bool ReadOrigin(const char* base, const std::string& url, Origin& out) {
  std::unique_ptr<CURLU, UrlDeleter> parsed(curl_url());
  if (!parsed) return false;
  if (base != nullptr && curl_url_set(parsed.get(), CURLUPART_URL, base, CURLU_NON_SUPPORT_SCHEME) != CURLUE_OK) {
    return false;
  }
  unsigned int flags = CURLU_NON_SUPPORT_SCHEME | CURLU_URLENCODE | CURLU_ALLOW_SPACE;
  if (curl_url_set(parsed.get(), CURLUPART_URL, url.c_str(), flags) != CURLUE_OK) return false;
  auto part = [&](CURLUPart which, unsigned int partFlags, std::string& text) {
    char* value = nullptr;
    if (curl_url_get(parsed.get(), which, &value, partFlags) != CURLUE_OK) return false;
    text = Lower(value);
    curl_free(value);
    return true;
  };
  return part(CURLUPART_SCHEME, 0, out.scheme) && part(CURLUPART_HOST, 0, out.host) &&
         part(CURLUPART_PORT, CURLU_DEFAULT_PORT, out.port);
}

// Only the redirects libcurl is about to follow are checked.
bool RedirectStaysInOrigin(Transfer& transfer) {
  char* current = nullptr;
  // Failing to read either origin counts as leaving it, so the redirect is refused.
  if (curl_easy_getinfo(transfer.curl, CURLINFO_EFFECTIVE_URL, &current) != CURLE_OK || current == nullptr) {
    return false;
  }
  Origin from;
  Origin to;
  return ReadOrigin(nullptr, current, from) && ReadOrigin(current, transfer.blockLocation, to) && from == to;
}

bool IsCredentialHeader(const Header& header) {
  std::string name = Lower(header.name);
  // An empty credential header does not restrict redirects.
  return !header.value.empty() && (name == Lower(kApiKeyHeader) || name == Lower(kAuthorizationHeader));
}

size_t ReadHeaderLine(char* data, size_t size, size_t count, void* context) {
  auto* transfer = static_cast<Transfer*>(context);
  size_t length = size * count;
  if (transfer->finalHeaders) return length;  // trailers
  std::string_view line(data, length);
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
  // A status line opens a new block; e.g. "HTTP/1.1 302 Found" gives blockStatus 302, and a line
  // without a space leaves it 0.
  if (line.starts_with("HTTP/")) {
    transfer->blockStatus = 0;
    transfer->blockHasLocation = false;
    transfer->blockLocation.clear();
    transfer->blockHeaders.clear();
    size_t space = line.find(' ');
    if (space != std::string_view::npos) {
      transfer->blockStatus = std::strtol(std::string(line.substr(space + 1, 3)).c_str(), nullptr, 10);
    }
    return length;
  }
  // The empty line ends a block. 1xx blocks and redirects with a Location are not final because
  // libcurl reads on; a redirect without Location is final, and a block with status 0 never is.
  if (line.empty()) {
    long status = transfer->blockStatus;
    bool informational = status >= 100 && status < 200;
    bool followed = IsRedirectStatus(status) && transfer->blockHasLocation;
    if (followed && transfer->sameOriginOnly && !RedirectStaysInOrigin(*transfer)) {
      transfer->refusedRedirect = true;
      return 0;  // ends the transfer before the next request is made
    }
    if (status != 0 && !informational && !followed) {
      transfer->finalHeaders = true;
      transfer->response->status = status;
      transfer->response->headers = std::move(transfer->blockHeaders);
    }
    transfer->blockHeaders.clear();
    return length;
  }
  // Lines without a colon are dropped; names keep their case, and values lose surrounding spaces
  // and tabs.
  size_t colon = line.find(':');
  if (colon == std::string_view::npos) return length;
  std::string name(line.substr(0, colon));
  std::string_view value = line.substr(colon + 1);
  while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.remove_prefix(1);
  while (!value.empty() && (value.back() == ' ' || value.back() == '\t')) value.remove_suffix(1);
  if (Lower(name) == "location") {
    transfer->blockHasLocation = true;
    transfer->blockLocation = std::string(value);
  }
  transfer->blockHeaders.emplace_back(std::move(name), std::string(value));
  return length;
}

size_t KeepBody(char* data, size_t size, size_t count, void* context) {
  auto* transfer = static_cast<Transfer*>(context);
  size_t length = size * count;
  SecureBytes& body = transfer->response->body;
  // Written as a subtraction so nothing can overflow; each accepted chunk fits, so body.size()
  // never exceeds the limit. E.g. limit 10, 8 kept, a 3-byte chunk gives 3 > 2 and the transfer
  // ends.
  if (length > transfer->bodyLimit - body.size()) {
    transfer->overLimit = true;
    // Taking fewer bytes than offered makes libcurl end the transfer with a write error.
    return 0;
  }
  body.insert(body.end(), reinterpret_cast<uint8_t*>(data), reinterpret_cast<uint8_t*>(data) + length);
  return length;
}

// libcurl is C: nothing may be thrown through it, so a failure in a callback
// ends the transfer instead.
size_t OnHeader(char* data, size_t size, size_t count, void* context) noexcept {
  try {
    return ReadHeaderLine(data, size, count, context);
  } catch (...) {
    return 0;
  }
}

size_t OnBody(char* data, size_t size, size_t count, void* context) noexcept {
  try {
    return KeepBody(data, size, count, context);
  } catch (...) {
    return 0;
  }
}

std::string VersionText(long version) {
  switch (version) {
    case CURL_HTTP_VERSION_1_0:
      return "HTTP/1.0";
    case CURL_HTTP_VERSION_1_1:
      return "HTTP/1.1";
    case CURL_HTTP_VERSION_2_0:
      return "HTTP/2";
    case CURL_HTTP_VERSION_3:
      return "HTTP/3";
    default:
      return {};
  }
}

const char* EnvText(const char* name) {
  const char* value = std::getenv(name);
  // An empty variable counts as unset.
  return value != nullptr && *value != '\0' ? value : nullptr;
}

std::string TooLargeCause(size_t limit) { return std::string(kAnswerTooLarge) + std::to_string(limit) + " bytes"; }

Response Fail(Failure kind, std::string cause) {
  Response response;
  response.failure = kind;
  response.cause = std::move(cause);
  return response;
}

}  // namespace

// Names compare case-insensitively and the first match wins; nullptr when the header is absent.
const std::string* Response::Header(std::string_view name) const {
  std::string wanted = Lower(name);
  for (const auto& [key, value] : headers) {
    if (Lower(key) == wanted) return &value;
  }
  return nullptr;
}

std::string FailureLine(const Response& response, const FailureTexts& texts) {
  std::string_view prefix;
  switch (response.failure) {
    case Failure::None:
      return {};
    case Failure::Create:
      prefix = texts.create;
      break;
    case Failure::Send:
      prefix = texts.send;
      break;
    case Failure::Read:
      prefix = texts.read;
      break;
  }
  return std::string(prefix) + response.cause;
}

std::string CanonicalHeaderName(std::string_view name) {
  for (char c : name) {
    // Names with a non-token character are returned as they are; others get a capital after each
    // '-', e.g. "content-TYPE" gives "Content-Type".
    if (!IsTokenChar(static_cast<unsigned char>(c))) return std::string(name);
  }
  std::string out(name);
  bool upper = true;
  for (char& c : out) {
    c = static_cast<char>(upper ? std::toupper(static_cast<unsigned char>(c))
                                : std::tolower(static_cast<unsigned char>(c)));
    upper = c == '-';
  }
  return out;
}

struct Client::Handle {
  EasyPtr easy;
};

Client::Client() : handle_(std::make_unique<Handle>()) {}
Client::~Client() = default;

Response Client::Perform(const Request& request) {
  GlobalInit();
  std::string cause;
  if (!CheckUrl(request.url, cause)) return Fail(Failure::Create, std::move(cause));

  // Only https leaves the machine: a token must never travel in clear.
  size_t schemeLength = SchemeLength(request.url);
  std::string scheme = Lower(std::string_view(request.url).substr(0, schemeLength));
  if (scheme != "https") return Fail(Failure::Send, "unsupported protocol scheme \"" + scheme + "\"");
  if (!CheckHeaders(request, cause)) return Fail(Failure::Send, std::move(cause));

  if (!handle_->easy) {
    handle_->easy.reset(curl_easy_init());
    if (!handle_->easy) return Fail(Failure::Send, "could not create the HTTP client");
  } else {
    curl_easy_reset(handle_->easy.get());  // keeps the open connections
  }
  CURL* curl = handle_->easy.get();

  SlistPtr headers;
  bool hasContentType = false;
  bool built = true;
  for (const auto& header : request.headers) {
    if (Lower(header.name) == "content-type") hasContentType = true;
    built = built && AppendHeader(headers, header.name, AsText(header.value));
  }
  if (request.userAgent) built = built && AppendHeader(headers, kUserAgentHeader, *request.userAgent);
  // libcurl would add these on its own: a form content type on every POST and
  // a 100-continue wait on large bodies.
  if (request.method == Method::Post && !hasContentType) built = built && Append(headers, "Content-Type:");
  built = built && Append(headers, "Expect:");
  if (!built) return Fail(Failure::Send, "out of memory");

  Response response;
  Transfer transfer;
  transfer.response = &response;
  transfer.curl = curl;
  transfer.bodyLimit = static_cast<size_t>(AnswerLimit(request.answerKind));
  // A non-empty API key or Authorization header confines redirects to the request's origin.
  transfer.sameOriginOnly = std::any_of(request.headers.begin(), request.headers.end(), IsCredentialHeader);
  // libcurl writes its detailed message here; the buffer lives on this stack frame, so it is
  // detached again before return.
  char errorBuffer[CURL_ERROR_SIZE] = {};

  curl_easy_setopt(curl, CURLOPT_URL, request.url.c_str());
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "https");
  curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "https");
  curl_easy_setopt(curl, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
  curl_easy_setopt(curl, CURLOPT_SSLVERSION, static_cast<long>(CURL_SSLVERSION_TLSv1_2));
  curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
  // The OpenSSL convention: each variable replaces its half of the system store.
  if (const char* file = EnvText("SSL_CERT_FILE")) curl_easy_setopt(curl, CURLOPT_CAINFO, file);
  if (const char* dir = EnvText("SSL_CERT_DIR")) curl_easy_setopt(curl, CURLOPT_CAPATH, dir);
  curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 10L);
  curl_easy_setopt(curl, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
  curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorBuffer);
  curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, OnHeader);
  curl_easy_setopt(curl, CURLOPT_HEADERDATA, &transfer);
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, OnBody);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &transfer);
  curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers.get());
  static const char kNoBody[] = "";
  if (request.method == Method::Post) {
    curl_easy_setopt(curl, CURLOPT_POST, 1L);
    // An absent or empty body still sends a POST with a zero size; kNoBody is static, so the
    // pointer never dangles.
    const SecureBytes* body = request.body ? &*request.body : nullptr;
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS,
                     body != nullptr && !body->empty() ? reinterpret_cast<const char*>(body->data()) : kNoBody);
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE,
                     static_cast<curl_off_t>(body != nullptr ? body->size() : 0));
  } else {
    curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
  }
  // The stall limit serves as the connect timeout and as the time spent under 1 byte per second
  // after which the transfer is aborted.
  long stall = static_cast<long>(gStallLimitS.load());
  curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
  curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, stall);
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, stall);
  // Other requests convert seconds, e.g. 30 s gives 30000 ms.
  long long total = request.eventPost ? gEventPostLimitMs.load() : gTotalLimitS.load() * 1000;
  curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(total));
  // A declared length over the limit fails before any of the body is read.
  curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(transfer.bodyLimit));

  CURLcode code = curl_easy_perform(curl);

  long version = 0;
  curl_easy_getinfo(curl, CURLINFO_HTTP_VERSION, &version);
  response.httpVersion = VersionText(version);
  curl_off_t length = -1;
  // The declared length is read only for a final answer; libcurl gives -1 when none was sent.
  if (transfer.finalHeaders && curl_easy_getinfo(curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) == CURLE_OK) {
    response.declaredLength = length;
  }
  // The request's own buffers go before returning; libcurl may still point at them.
  curl_easy_setopt(curl, CURLOPT_HTTPHEADER, nullptr);
  curl_easy_setopt(curl, CURLOPT_POSTFIELDS, nullptr);
  curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, nullptr);

  // FILESIZE_EXCEEDED comes from the declared-length check, overLimit from KeepBody; both end as
  // the same too-large read failure.
  if (code == CURLE_FILESIZE_EXCEEDED) transfer.overLimit = true;
  if (code != CURLE_OK && transfer.overLimit) {
    // The status arrived; what came of the body is dropped, never used.
    response.failure = Failure::Read;
    response.cause = TooLargeCause(transfer.bodyLimit);
    // Without a final block, the status of the last block seen is kept.
    if (!transfer.finalHeaders) {
      response.status = transfer.blockStatus;
      response.headers = std::move(transfer.blockHeaders);
    }
    Erase(response.body);
    response.body.shrink_to_fit();
  } else if (code != CURLE_OK) {
    // A failure after the final headers is a read failure with the status kept; before them it is
    // a send failure with status and headers cleared.
    response.failure = transfer.finalHeaders ? Failure::Read : Failure::Send;
    // A refused redirect is reported as such rather than by libcurl's message about the aborted
    // header callback.
    response.cause = transfer.refusedRedirect ? std::string(kCrossOriginRedirect)
                     : errorBuffer[0] != '\0'  ? std::string(errorBuffer)
                                               : std::string(curl_easy_strerror(code));
    if (!transfer.finalHeaders) {
      response.status = 0;
      response.headers.clear();
    }
  }
  return response;
}

Response Perform(const Request& request) {
  // A fresh client per call, so connections are not reused between these calls.
  Client client;
  return client.Perform(request);
}

void SetWaitLimitsForTesting(std::chrono::milliseconds eventPostLimit, std::chrono::seconds stallLimit) {
  gEventPostLimitMs = eventPostLimit.count();
  gStallLimitS = stallLimit.count();
}

void SetTotalLimitForTesting(std::chrono::seconds totalLimit) { gTotalLimitS = totalLimit.count(); }

void ResetWaitLimitsForTesting() {
  SetWaitLimitsForTesting(kEventPostLimit, kStallLimit);
  SetTotalLimitForTesting(kTotalLimit);
}

// EST answers have their own size limit; every other kind falls under the JSON limit.
int64_t AnswerLimit(AnswerKind kind) { return kind == AnswerKind::Est ? kEstAnswerLimit : kJsonAnswerLimit; }

}  // namespace palvine::https
