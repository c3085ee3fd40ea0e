#pragma once
// The one HTTPS client of the engine: every request to the provisioning
// service and the EST server goes through it, so the transport rules (HTTP/1.1,
// TLS 1.2 or later, verified peer, https only, no retry) hold in one place.

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/utilities/secure_bytes.h"

namespace palvine::https {

// Header names as they travel on the wire.
inline constexpr std::string_view kApiKeyHeader = "X-Tindrasol-Api-Key";
inline constexpr std::string_view kUserAgentHeader = "User-Agent";
inline constexpr std::string_view kContentTypeHeader = "Content-Type";
inline constexpr std::string_view kAuthorizationHeader = "Authorization";
inline constexpr std::string_view kJsonContentType = "application/json";

// Failure texts of the request functions; each is followed by the cause.
inline constexpr std::string_view kCreateGetFailed = "Could not create a GET request :";
inline constexpr std::string_view kCreatePostFailed = "Could not create a POST request :";
inline constexpr std::string_view kGetEndpointsFailed = "Could not get config endpoints :";
inline constexpr std::string_view kPostingFailed = "Error posting request :";
inline constexpr std::string_view kEventPostingFailed = "Error POSTing request :";
inline constexpr std::string_view kReadFailed = "Could not read response data : ";
// The revocation requests word theirs slightly differently.
inline constexpr std::string_view kRevokeParseUrlFailed = "Could not parse URL: ";
inline constexpr std::string_view kRevokeCreateFailed = "Could not create a GET request: ";
inline constexpr std::string_view kRevokePostingFailed = "Error posting request: ";
inline constexpr std::string_view kRevokeReadFailed = "Could not read response body: ";

// Longest wait of a provisioning-event post, and of any other request whose
// transfer receives nothing at all.
inline constexpr std::chrono::milliseconds kEventPostLimit{30000};
inline constexpr std::chrono::seconds kStallLimit{120};
// Longest wait of every other request, so a peer that trickles its answer
// cannot hold the operation for ever.
inline constexpr std::chrono::seconds kTotalLimit{300};

// What an answer holds decides how large it may grow: a hostile link can
// name any host, and an answer is kept whole in memory. Both are far above
// what real organisations send.
enum class AnswerKind { Json, Est };
inline constexpr int64_t kJsonAnswerLimit = 4 << 20;
inline constexpr int64_t kEstAnswerLimit = 8 << 20;
int64_t AnswerLimit(AnswerKind kind);
// The cause of an answer cut at its limit: this text and the limit in bytes.
inline constexpr std::string_view kAnswerTooLarge = "answer larger than the limit of ";
// The cause of a redirect to another origin that was not followed because
// the request carries a credential.
inline constexpr std::string_view kCrossOriginRedirect =
    "redirect to another origin refused: the request carries a credential";

enum class Method { Get, Post };

struct Header {
  std::string name;    // written on the wire in canonical form
  SecureBytes value;   // may carry a token; empty is sent as an empty header
};

struct Request {
  Method method = Method::Get;
  std::string url;
  std::vector<Header> headers;          // sent in this order
  std::optional<std::string> userAgent;  // sent after `headers` when set
  std::optional<SecureBytes> body;       // POST only; none sends Content-Length: 0
  bool eventPost = false;                // bounded by kEventPostLimit in all
  AnswerKind answerKind = AnswerKind::Json;

  void AddHeader(std::string_view name, std::string_view value) {
    headers.push_back({std::string(name), ToSecureBytes(value)});
  }
};

enum class Failure {
  None,
  Create,  // the request could not be made (the URL does not parse)
  Send,    // transport: scheme, connection, TLS, redirects, header check, no status received
  Read,    // the status and headers arrived but the body did not arrive whole,
           // or grew past the limit of its kind
};

struct Response {
  Failure failure = Failure::None;
  std::string cause;  // the client library's text; never holds a header value
  long status = 0;    // also set on a Read failure
  int64_t declaredLength = -1;  // Content-Length of the answer, -1 when it declared none
  std::string httpVersion;      // "HTTP/1.1"
  std::vector<std::pair<std::string, std::string>> headers;  // of the final answer, as received
  SecureBytes body;  // on a Read failure: the bytes that arrived

  bool ok() const { return failure == Failure::None; }
  // First header of that name, letter case ignored.
  const std::string* Header(std::string_view name) const;
};

// The log texts one request function uses for the three failure kinds.
struct FailureTexts {
  std::string_view create;
  std::string_view send;
  std::string_view read;
};
inline constexpr FailureTexts kGetTexts{kCreateGetFailed, kPostingFailed, kReadFailed};
inline constexpr FailureTexts kPostTexts{kCreatePostFailed, kPostingFailed, kReadFailed};
inline constexpr FailureTexts kEndpointTexts{kCreateGetFailed, kGetEndpointsFailed, kReadFailed};
inline constexpr FailureTexts kEventTexts{kCreatePostFailed, kEventPostingFailed, kReadFailed};
inline constexpr FailureTexts kRevokeTexts{kRevokeCreateFailed, kRevokePostingFailed, kRevokeReadFailed};

// Sets up libcurl and the TLS library once; every request does it first.
void GlobalInit();

// Rejects what a URL parser refuses before anything is sent: control bytes,
// a missing scheme before ':', broken percent escapes outside the query, and
// (for scheme://… URLs) an authority libcurl cannot read. The query is left
// alone as it travels as given. Causes never echo the URL.
bool CheckUrl(std::string_view url, std::string& cause);

// The text of that failure followed by its cause; empty when the request worked.
std::string FailureLine(const Response& response, const FailureTexts& texts);

// "x-tindrasol-API-key" -> "X-Tindrasol-Api-Key"; a name with a byte outside
// the header token set is returned unchanged.
std::string CanonicalHeaderName(std::string_view name);

// One client: a series of requests made through the same object shares its
// connections; they close when the object goes.
class Client {
 public:
  Client();
  ~Client();
  Client(const Client&) = delete;
  Client& operator=(const Client&) = delete;

  Response Perform(const Request& request);

 private:
  struct Handle;
  std::unique_ptr<Handle> handle_;
};

// A request on a client of its own, closed when it returns.
Response Perform(const Request& request);

// Tests only: shorten the bounded waits. Reset restores the defaults.
void SetWaitLimitsForTesting(std::chrono::milliseconds eventPostLimit, std::chrono::seconds stallLimit);
void SetTotalLimitForTesting(std::chrono::seconds totalLimit);
void ResetWaitLimitsForTesting();

}  // namespace palvine::https
