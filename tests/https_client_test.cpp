/*
 * Runs the HTTPS client in common/data/https_client.h against a local ProvisioningService over
 * TLS. The service's journal records each request as it reached the wire: method, target, headers
 * in order, body, connection, ALPN and route. The fixture starts that service, sets up a
 * ServiceTrust for it, and resets the client's wait limits before and after each test, because
 * several tests shorten them. The tests cover headers as sent, the Response record, failure kinds
 * and their texts, trust and proxy settings taken from the environment, refusal of plain schemes
 * and control bytes, time and size limits, redirects that must keep credentials with their origin,
 * and connection reuse by one Client.
 */
#include "common/data/https_client.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <atomic>
#include <cstdio>
#include <memory>
#include <thread>

#include "tests/support/memory.h"
#include "tests/support/provisioning_service.h"
#include "tests/support/test_support.h"

namespace palvine {
namespace {

using https::Failure;
using https::Method;
using https::Request;
using https::Response;
using test::JournalEntry;
using test::ProvisioningService;
using test::ScopedEnv;
using test::ServiceTrust;
using testing::HasSubstr;

// A TCP port on 127.0.0.1 that accepts connections but never answers; tells
// whether anything connected to it.
class SilentListener {
 public:
  // Binding to port 0 on loopback lets the kernel pick a free port, which getsockname reads back.
  // The backlog of 8 holds connections that nobody accepts, so a client finishes the TCP handshake
  // and then waits for an answer that never comes.
  SilentListener() {
    fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address);
    listen(fd_, 8);
    socklen_t length = sizeof address;
    getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
  }
  ~SilentListener() { close(fd_); }
  int port() const { return port_; }
  // Because the socket is non-blocking, accept4 returns at once. It is true only if a connection
  // is queued. Accepting and closing removes one queued connection, so a later call reports only
  // connections made since.
  bool Touched() {
    int client = accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (client < 0) return false;
    close(client);
    return true;
  }

 private:
  int fd_ = -1;
  int port_ = 0;
};

// A port on 127.0.0.1 that nothing listens on.
int ClosedPort() {
  // Binds port 0 to get a free port number, then closes the socket without listening, so a
  // connection attempt to that port is refused. The number is only known to be free at the moment
  // it is read.
  int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
  socklen_t length = sizeof address;
  getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  close(fd);
  return ntohs(address.sin_port);
}

// Only the URL is set; every other field keeps Request's default.
Request Get(std::string url) {
  Request request;
  request.url = std::move(url);
  return request;
}

class HttpsClientTest : public testing::Test {
 protected:
  // If the service did not start, the ASSERT stops the test and prints the reason. The wait limits
  // are reset here and again in TearDown because the testing setters change them for every later
  // request, not for one test.
  void SetUp() override {
    ASSERT_TRUE(service_.Running()) << service_.StartError();
    https::ResetWaitLimitsForTesting();
  }
  void TearDown() override { https::ResetWaitLimitsForTesting(); }

  // Members are built in declaration order, so trust_ is built from a service that already exists
  // and is destroyed before it.
  ProvisioningService service_;
  ServiceTrust trust_{service_};
};

// ---- headers on the wire ----

struct HeaderRow {
  const char* kind;
  Method method;
  const char* path;
  std::vector<std::pair<std::string, std::string>> headers;  // as the engine adds them
  // nullopt means no User-Agent is set, and none may appear on the wire, since the same field is
  // the expected value.
  std::optional<std::string> userAgent;
  std::optional<std::string> body;
  // Expected on the wire:
  std::optional<std::string> apiKey;
  std::optional<std::string> contentType;
  // "0" is expected for a POST without a body; a GET carries no Content-Length.
  std::optional<std::string> contentLength;
  std::vector<std::string> ourHeaders;  // names in wire order, exactly as sent
};

TEST_F(HttpsClientTest, HeaderTableOnTheWire) {
  const std::string ua = "Palvine/1.6.0 (Linux; test)";
  const std::string large(1536 * 1024, 'a');  // past libcurl's own 100-continue threshold
  // Names are added as "X-Tindrasol-API-Key" but expected on the wire in canonical case. An empty
  // key is still sent with an empty value ("" rather than nullopt). Content-Length is the body's
  // byte count, for example 13 for {"events":[]}.
  const std::vector<HeaderRow> rows = {
      {"endpoint list", Method::Get, "/config", {}, std::nullopt, std::nullopt,
       std::nullopt, std::nullopt, std::nullopt, {}},
      {"access token", Method::Post, "/token", {{"X-Tindrasol-API-Key", "link-token"}}, ua, std::nullopt,
       "link-token", std::nullopt, "0", {"X-Tindrasol-Api-Key", "User-Agent"}},
      {"user information", Method::Get, "/userinfo", {{"X-Tindrasol-API-Key", "access-token"}}, ua, std::nullopt,
       "access-token", std::nullopt, std::nullopt, {"X-Tindrasol-Api-Key", "User-Agent"}},
      {"network configuration", Method::Post, "/wireless", {{"X-Tindrasol-API-Key", "access-token"}}, ua,
       std::nullopt, "access-token", std::nullopt, "0", {"X-Tindrasol-Api-Key", "User-Agent"}},
      {"event with an empty key", Method::Post, "/events",
       {{"X-Tindrasol-API-Key", ""}, {"Content-Type", "application/json"}}, ua, R"({"events":[]})", "",
       "application/json", "13", {"X-Tindrasol-Api-Key", "Content-Type", "User-Agent"}},
      {"credential list without a key", Method::Get, "/selfservice/certificates", {}, ua, std::nullopt,
       std::nullopt, std::nullopt, std::nullopt, {"User-Agent"}},
      {"revocation with an empty key", Method::Get, "/selfservice/revoke_certificate?issuer=a%2Bb&serial=1",
       {{"X-Tindrasol-API-Key", ""}}, ua, std::nullopt, "", std::nullopt, std::nullopt,
       {"X-Tindrasol-Api-Key", "User-Agent"}},
      {"CA certificates", Method::Get, "/est/cacerts", {}, ua, std::nullopt, std::nullopt, std::nullopt,
       std::nullopt, {"User-Agent"}},
      {"certificate-request attributes", Method::Get, "/est/csrattrs", {}, ua, std::nullopt, std::nullopt,
       std::nullopt, std::nullopt, {"User-Agent"}},
      {"enrollment", Method::Post, "/est/simpleenroll",
       {{"Authorization", "Bearer est-token-1"}, {"Content-Type", "application/pkcs10"}}, ua, "bm90IGEgQ1NS",
       std::nullopt, "application/pkcs10", "12", {"Authorization", "Content-Type", "User-Agent"}},
      {"large body", Method::Post, "/events", {{"Content-Type", "application/json"}}, std::nullopt, large,
       std::nullopt, "application/json", std::to_string(large.size()), {"Content-Type"}},
  };
  // The journal is cleared for each row, so the single entry required below comes from this
  // request alone, with no retry or redirect.
  for (const auto& row : rows) {
    SCOPED_TRACE(row.kind);
    service_.ClearJournal();
    Request request;
    request.method = row.method;
    request.url = service_.Url(row.path);
    for (const auto& [name, value] : row.headers) request.AddHeader(name, value);
    request.userAgent = row.userAgent;
    if (row.body) request.body = ToSecureBytes(*row.body);
    Response response = https::Perform(request);
    ASSERT_TRUE(response.ok()) << response.cause;

    auto journal = service_.Journal();
    ASSERT_EQ(journal.size(), 1u);
    const JournalEntry& wire = journal[0];
    EXPECT_EQ(wire.method, row.method == Method::Get ? "GET" : "POST");
    EXPECT_EQ(wire.target, row.path);
    EXPECT_EQ(wire.Header("X-Tindrasol-Api-Key"), row.apiKey);
    EXPECT_EQ(wire.Header("User-Agent"), row.userAgent);
    EXPECT_EQ(wire.Header("Content-Type"), row.contentType);
    EXPECT_EQ(wire.Header("Content-Length"), row.contentLength);
    // No row may send Expect, not even the 1.5 MiB body, so the client must suppress 100-continue.
    EXPECT_EQ(wire.Header("Expect"), std::nullopt);
    EXPECT_EQ(wire.Header("Authorization"),
              row.kind == std::string("enrollment") ? std::optional<std::string>("Bearer est-token-1") : std::nullopt);
    EXPECT_EQ(wire.body, row.body.value_or(""));
    std::vector<std::string> ours;
    for (const auto& name : wire.HeaderNames()) {
      // Host, Accept and Content-Length are left out because no row sets them: Content-Length is
      // checked above, and the other two appear whatever the row asks. What is left must match the
      // row's names and their order exactly.
      if (name != "Host" && name != "Accept" && name != "Content-Length") ours.push_back(name);
    }
    EXPECT_EQ(ours, row.ourHeaders);
  }
}

// The token route answers 401 with an extra X-Trace header; /chunked sends its body with chunked
// framing and no declared length.
TEST_F(HttpsClientTest, AnswerRecordHoldsStatusHeadersLengthAndProtocol) {
  service_.SetScenario(R"({"token": {"status": 401, "json": {"error": "denied"}, "headers": [["X-Trace", "7"]]},
                           "routes": {"/chunked": {"body": "abc", "chunked": true}}})");
  Request request;
  request.method = Method::Post;
  request.url = service_.Url("/token");
  Response denied = https::Perform(request);
  ASSERT_TRUE(denied.ok()) << denied.cause;  // a refused status is the caller's to judge
  EXPECT_EQ(denied.status, 401);
  EXPECT_EQ(AsText(denied.body), R"({"error":"denied"})");
  // 18 is the byte length of the compact body {"error":"denied"}.
  EXPECT_EQ(denied.declaredLength, 18);
  // The lookup is by the lowercase name but finds the header sent as "X-Trace", so Header ignores
  // case.
  ASSERT_NE(denied.Header("x-trace"), nullptr);
  EXPECT_EQ(*denied.Header("x-trace"), "7");
  EXPECT_EQ(*denied.Header("content-type"), "application/json");

  Response chunked = https::Perform(Get(service_.Url("/chunked")));
  ASSERT_TRUE(chunked.ok()) << chunked.cause;
  // -1 stands for no Content-Length, as in a chunked answer.
  EXPECT_EQ(chunked.declaredLength, -1);
  EXPECT_EQ(AsText(chunked.body), "abc");
}

TEST_F(HttpsClientTest, SpeaksHttp11EvenWhenTheServerOffersH2) {
  Response response = https::Perform(Get(service_.Url("/config")));
  ASSERT_TRUE(response.ok()) << response.cause;
  EXPECT_EQ(response.httpVersion, "HTTP/1.1");
  auto journal = service_.Journal();
  ASSERT_EQ(journal.size(), 1u);
  // The journal shows the ALPN protocol agreed in the TLS handshake. http/1.1 means the client
  // never offered h2, or never took it.
  EXPECT_EQ(journal[0].alpn, "http/1.1");
  EXPECT_EQ(journal[0].version, "HTTP/1.1");
}

// ---- transport failures ----

TEST_F(HttpsClientTest, TransportFailureTable) {
  // Five-second limits keep the refused and broken cases short. In each row, an empty line or
  // cause skips that check. FailureLine joins the kind's text from the table and the cause with "
  // :", as in "Error posting request :unsupported protocol scheme \"\"".
  https::SetWaitLimitsForTesting(std::chrono::seconds(5), std::chrono::seconds(5));
  service_.SetScenario(R"({"routes": {
      "/one": {"redirect": {"to": "{base}/userinfo"}},
      "/ten": {"redirect": {"to": "{base}/userinfo", "count": 10}},
      "/eleven": {"redirect": {"to": "{base}/userinfo", "count": 11}},
      "/short": {"body": "0123456789", "content_length": 100, "close_after": 10}}})");
  struct Row {
    const char* what;
    std::string url;
    Failure failure;
    std::string line;   // FailureLine with the GET texts, when exact
    std::string cause;  // else a part of the cause
  };
  const std::vector<Row> rows = {
      {"empty URL", "", Failure::Send, "Error posting request :unsupported protocol scheme \"\"", ""},
      {"bad escape", service_.Url("/%zz"), Failure::Create,
       "Could not create a GET request :invalid URL escape \"%zz\"", ""},
      {"control byte in the URL", service_.Url("/a\r\nX: y"), Failure::Create,
       "Could not create a GET request :invalid control character in URL", ""},
      {"refused connection", "https://127.0.0.1:" + std::to_string(ClosedPort()) + "/", Failure::Send, "",
       "Couldn't connect to server"},
      {"eleven redirects", service_.Url("/eleven"), Failure::Send,
       "Error posting request :Maximum (10) redirects followed", ""},
      {"declared 100, closed after 10", service_.Url("/short"), Failure::Read, "", ""},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    Response response = https::Perform(Get(row.url));
    EXPECT_EQ(response.failure, row.failure);
    std::string line = https::FailureLine(response, https::kGetTexts);
    if (!row.line.empty()) {
      EXPECT_EQ(line, row.line);
    }
    if (!row.cause.empty()) {
      EXPECT_THAT(response.cause, HasSubstr(row.cause));
    }
  }

  Response one = https::Perform(Get(service_.Url("/one")));
  ASSERT_TRUE(one.ok()) << one.cause;
  EXPECT_EQ(one.status, 200);
  EXPECT_THAT(std::string(AsText(one.body)), HasSubstr("Test Organisation"));
  Response ten = https::Perform(Get(service_.Url("/ten")));
  ASSERT_TRUE(ten.ok()) << ten.cause;
  EXPECT_EQ(ten.status, 200);

  // A body cut short keeps its status, declared length and the 10 bytes that arrived. The Read
  // text is joined with " : ", so the line is that text followed by the cause.
  Response shortBody = https::Perform(Get(service_.Url("/short")));
  EXPECT_EQ(shortBody.failure, Failure::Read);
  EXPECT_EQ(shortBody.status, 200);
  EXPECT_EQ(shortBody.declaredLength, 100);
  EXPECT_EQ(AsText(shortBody.body), "0123456789");
  EXPECT_EQ(https::FailureLine(shortBody, https::kGetTexts), "Could not read response data : " + shortBody.cause);
  EXPECT_FALSE(shortBody.cause.empty());
}

// One failure gives a different line in each table, with the colon placed as that table has it:
// the revoke text puts it straight after "request". Any table gives an empty line for a successful
// answer.
TEST_F(HttpsClientTest, EachRequestFunctionHasItsOwnFailureTexts) {
  Response response = https::Perform(Get(""));
  EXPECT_EQ(https::FailureLine(response, https::kEndpointTexts),
            "Could not get config endpoints :unsupported protocol scheme \"\"");
  EXPECT_EQ(https::FailureLine(response, https::kEventTexts), "Error POSTing request :unsupported protocol scheme \"\"");
  EXPECT_EQ(https::FailureLine(response, https::kRevokeTexts),
            "Error posting request: unsupported protocol scheme \"\"");
  Response bad = https::Perform(Get(service_.Url("/%zz")));
  EXPECT_EQ(https::FailureLine(bad, https::kPostTexts), "Could not create a POST request :invalid URL escape \"%zz\"");
  EXPECT_EQ(https::FailureLine(https::Perform(Get(service_.Url("/config"))), https::kGetTexts), "");
}

TEST_F(HttpsClientTest, UntrustedServerFailsVerification) {
  // With SSL_CERT_FILE unset, the client checks only against the default trust, which does not
  // hold the service's CA. The empty journal shows that the failure happened in the handshake,
  // before any request was sent.
  ScopedEnv noFile("SSL_CERT_FILE", std::nullopt);
  Response response = https::Perform(Get(service_.Url("/config")));
  EXPECT_EQ(response.failure, Failure::Send);
  EXPECT_THAT(response.cause, HasSubstr("SSL certificate problem"));
  EXPECT_TRUE(service_.Journal().empty());

  // Trusting another CA is no better.
  ScopedEnv otherCa("SSL_CERT_FILE", service_.CertificateFile("other"));
  EXPECT_EQ(https::Perform(Get(service_.Url("/config"))).failure, Failure::Send);
  EXPECT_TRUE(service_.Journal().empty());
}

TEST_F(HttpsClientTest, ServerNameMustMatchTheCertificate) {
  ProvisioningService::Options options;
  options.serverNames = {"service.example.invalid"};
  ProvisioningService misnamed(options);
  ASSERT_TRUE(misnamed.Running()) << misnamed.StartError();
  ServiceTrust trust(misnamed);
  Response response = https::Perform(Get(misnamed.Url("/config")));
  EXPECT_EQ(response.failure, Failure::Send);
  EXPECT_THAT(response.cause, HasSubstr("127.0.0.1"));
  EXPECT_TRUE(misnamed.Journal().empty());
}

TEST_F(HttpsClientTest, CertificateFolderAloneIsTrusted) {
  test::TempDir folder;
  std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(service_.CaFile().c_str(), "r"), std::fclose);
  ASSERT_TRUE(file);
  std::unique_ptr<X509, void (*)(X509*)> ca(PEM_read_X509(file.get(), nullptr, nullptr, nullptr), X509_free);
  ASSERT_TRUE(ca);
  char name[16];
  // Builds the hashed directory that OpenSSL looks up certificates in: a link named after the
  // subject-name hash in eight hex digits, plus ".0", pointing at the service's CA file.
  std::snprintf(name, sizeof name, "%08lx.0", X509_NAME_hash_ex(X509_get_subject_name(ca.get()), nullptr, nullptr, nullptr));
  ASSERT_EQ(symlink(service_.CaFile().c_str(), (folder / name).c_str()), 0);

  ScopedEnv noFile("SSL_CERT_FILE", "/nonexistent/bundle.pem");
  // A missing bundle file with no directory set trusts nothing, so the request fails before
  // SSL_CERT_DIR is added.
  EXPECT_EQ(https::Perform(Get(service_.Url("/config"))).failure, Failure::Send);
  ScopedEnv dir("SSL_CERT_DIR", folder.path());
  ScopedEnv emptyFile("SSL_CERT_FILE", "");  // empty counts as unset: the system bundle, which lacks the CA
  Response response = https::Perform(Get(service_.Url("/config")));
  EXPECT_TRUE(response.ok()) << response.cause;
}

TEST_F(HttpsClientTest, ProxyComesFromTheEnvironment) {
  // A 1 s stall limit ends quickly the request that hangs on the silent proxy.
  https::SetWaitLimitsForTesting(std::chrono::seconds(2), std::chrono::seconds(1));
  SilentListener proxy;
  ScopedEnv httpsProxy("https_proxy", "http://127.0.0.1:" + std::to_string(proxy.port()));
  Response viaProxy = https::Perform(Get(service_.Url("/config")));
  EXPECT_EQ(viaProxy.failure, Failure::Send);
  // The proxy received the connection and the service received nothing, so https_proxy was used.
  EXPECT_TRUE(proxy.Touched());
  EXPECT_TRUE(service_.Journal().empty());

  ScopedEnv noProxy("no_proxy", "127.0.0.1");
  Response direct = https::Perform(Get(service_.Url("/config")));
  EXPECT_TRUE(direct.ok()) << direct.cause;
  // The earlier Touched call took the one queued connection, so false here means the direct
  // request opened no new connection to the proxy.
  EXPECT_FALSE(proxy.Touched());
}

// ---- nothing in clear, nothing injected ----

TEST_F(HttpsClientTest, PlainHttpNeverReachesTheWire) {
  https::SetWaitLimitsForTesting(std::chrono::seconds(2), std::chrono::seconds(2));
  SilentListener listener;
  std::string plain = "http://127.0.0.1:" + std::to_string(listener.port()) + "/token";
  // The /downgrade route redirects the HTTPS request to the plain listener, which is a third way,
  // besides http and file URLs, for a request to go out in clear.
  service_.SetScenario(R"({"routes": {"/downgrade": {"redirect": {"to": ")" + plain + R"("}}}})");

  Request post;
  post.method = Method::Post;
  post.url = plain;
  post.AddHeader("X-Tindrasol-API-Key", "secret-token");
  Response direct = https::Perform(post);
  EXPECT_EQ(direct.failure, Failure::Send);
  EXPECT_EQ(direct.cause, "unsupported protocol scheme \"http\"");

  Response file = https::Perform(Get("file:///etc/hostname"));
  EXPECT_EQ(file.failure, Failure::Send);
  EXPECT_EQ(file.cause, "unsupported protocol scheme \"file\"");
  // A file URL must read nothing, so the body stays empty.
  EXPECT_TRUE(file.body.empty());

  Request redirected = post;
  redirected.url = service_.Url("/downgrade");
  Response downgrade = https::Perform(redirected);
  EXPECT_EQ(downgrade.failure, Failure::Send);
  // The refusal comes after the first hop, yet status stays 0: the redirect answer is not reported
  // as the response.
  EXPECT_EQ(downgrade.status, 0);
  EXPECT_FALSE(listener.Touched());
  ASSERT_EQ(service_.Journal().size(), 1u);  // only the https hop
}

TEST_F(HttpsClientTest, ControlBytesInHeaderValuesNeverReachTheWire) {
  SilentListener listener;
  // std::string("to\0k", 4) needs the explicit length, because the char* constructor would stop at
  // the NUL and give "to". Tab and DEL are rejected as well as CR, LF and NUL.
  for (std::string token : {std::string("tok\r\nX-Evil: 1"), std::string("tok\n"), std::string("to\0k", 4),
                            std::string("tok\t"), std::string("tok\x7f")}) {
    // Each value is tried against both the real service and the silent listener. The empty journal
    // and the untouched listener at the end show that the check runs before any connection is
    // made.
    for (const std::string& url : {service_.Url("/token"), "https://127.0.0.1:" + std::to_string(listener.port())}) {
      Request request;
      request.method = Method::Post;
      request.url = url;
      request.AddHeader("X-Tindrasol-API-Key", token);
      request.userAgent = "Palvine";
      Response response = https::Perform(request);
      EXPECT_EQ(response.failure, Failure::Send);
      // The header is named in canonical case, as it would be sent, not as it was added.
      EXPECT_EQ(response.cause, "invalid header field value for \"X-Tindrasol-Api-Key\"");
    }
  }
  Request badAgent = Get(service_.Url("/config"));
  badAgent.userAgent = "Palvine\r\n";
  EXPECT_EQ(https::Perform(badAgent).cause, "invalid header field value for \"User-Agent\"");
  EXPECT_FALSE(listener.Touched());
  EXPECT_TRUE(service_.Journal().empty());
}

// ---- bounded waits ----

TEST_F(HttpsClientTest, SilentServerFailsAfterTheStallLimit) {
  // Only the second limit matters here: 1 s without data. The first, 30 s, is kept out of the way.
  // The "never" gate means the service accepts the request and never answers.
  https::SetWaitLimitsForTesting(std::chrono::seconds(30), std::chrono::seconds(1));
  service_.SetScenario(R"({"userinfo": {"gate": "never"}})");
  Response silent = https::Perform(Get(service_.Url("/userinfo")));
  EXPECT_EQ(silent.failure, Failure::Send);
  EXPECT_THAT(silent.cause, HasSubstr("too slow"));
}

TEST_F(HttpsClientTest, BodyThatStopsFailsAfterTheStallLimit) {
  https::SetWaitLimitsForTesting(std::chrono::seconds(30), std::chrono::seconds(1));
  // The body stops after 4 bytes for 20 s. The 1 s stall limit ends the read, and the bytes
  // already received are kept.
  service_.SetScenario(R"({"routes": {"/trickle": {"body": "0123456789", "stall_after": 4, "stall": 20}}})");
  Response partial = https::Perform(Get(service_.Url("/trickle")));
  EXPECT_EQ(partial.failure, Failure::Read);
  EXPECT_EQ(partial.status, 200);
  EXPECT_EQ(AsText(partial.body), "0123");
}

TEST_F(HttpsClientTest, EventPostIsCappedInAllOtherRequestsAreNot) {
  // The 1 s first limit applies only to requests marked eventPost. The userinfo request waits 2 s
  // for its answer and still succeeds, because only the 30 s no-data limit applies to it.
  https::SetWaitLimitsForTesting(std::chrono::seconds(1), std::chrono::seconds(30));
  service_.SetScenario(R"({"events": {"gate": "never", "status": 204},
                           "userinfo": {"delay": 2}})");
  Request event;
  event.method = Method::Post;
  event.url = service_.Url("/events");
  event.eventPost = true;
  event.body = ToSecureBytes(R"({"events":[]})");
  Response capped = https::Perform(event);
  EXPECT_EQ(capped.failure, Failure::Send);
  EXPECT_THAT(capped.cause, HasSubstr("timed out"));

  Response slow = https::Perform(Get(service_.Url("/userinfo")));
  EXPECT_TRUE(slow.ok()) << slow.cause;
  EXPECT_EQ(slow.status, 200);
}

TEST_F(HttpsClientTest, RequestWaitsWhileTheServiceHoldsIt) {
  service_.SetScenario(R"({"token": {"gate": "token", "json": {"access_token": "late"}}})");
  // done is read on this thread while the worker writes it, hence the atomic. response is read
  // only after join, which orders it after the worker's write.
  std::atomic<bool> done{false};
  Response response;
  std::thread worker([&] {
    Request request;
    request.method = Method::Post;
    request.url = service_.Url("/token");
    response = https::Perform(request);
    done = true;
  });
  // WaitForRequests confirms that the request reached the service, so done being false shows that
  // Perform blocks while the gate holds the answer.
  ASSERT_TRUE(service_.WaitForRequests(1));
  EXPECT_FALSE(done);
  service_.OpenGate("token");
  worker.join();
  EXPECT_TRUE(response.ok()) << response.cause;
  EXPECT_EQ(AsText(response.body), R"({"access_token":"late"})");
}

TEST_F(HttpsClientTest, TrickledAnswerFailsAtTheTotalLimit) {
  https::SetWaitLimitsForTesting(std::chrono::seconds(30), std::chrono::seconds(30));
  // Both no-data limits are 30 s, so only the 2 s total can end the request. The 20 bytes at half
  // a second each would take about 10 s.
  https::SetTotalLimitForTesting(std::chrono::seconds(2));
  // One byte every half second never trips the no-data limit.
  service_.SetScenario(R"({"routes": {"/trickle": {"body": "0123456789abcdefghij", "trickle": 0.5}}})");
  Response trickled = https::Perform(Get(service_.Url("/trickle")));
  EXPECT_EQ(trickled.failure, Failure::Read);
  EXPECT_EQ(trickled.status, 200);
  EXPECT_THAT(trickled.cause, HasSubstr("timed out"));
  EXPECT_LT(trickled.body.size(), 20u);

  // The limit bounds the whole request, the wait for the answer included.
  service_.SetScenario(R"({"userinfo": {"delay": 4}})");
  Response late = https::Perform(Get(service_.Url("/userinfo")));
  EXPECT_EQ(late.failure, Failure::Send);
  EXPECT_THAT(late.cause, HasSubstr("timed out"));
}

// ---- bounded answers ----

TEST_F(HttpsClientTest, AnswerOverTheLimitOfItsKindFails) {
  constexpr int64_t kGiB = int64_t{1} << 30;
  struct Row {
    const char* what;
    https::AnswerKind kind;
    int64_t size;
    const char* framing;  // scenario keys that frame the body
    bool fits;
  };
  const int64_t json = https::kJsonAnswerLimit;
  const int64_t est = https::kEstAnswerLimit;
  // Each kind is tried with a declared length, with reading until the connection closes, and with
  // chunked framing. The client can refuse a declared size from the header alone, but a chunked
  // answer one byte over must be counted as it arrives. A body of exactly the limit must fit.
  const std::vector<Row> rows = {
      {"JSON, 1 GiB declared", https::AnswerKind::Json, kGiB, "", false},
      {"JSON, 1 GiB until the connection closes", https::AnswerKind::Json, kGiB, R"("content_length": "none",)", false},
      {"JSON, 1 GiB chunked", https::AnswerKind::Json, kGiB, R"("chunked": true,)", false},
      {"JSON, one byte over", https::AnswerKind::Json, json + 1, R"("chunked": true,)", false},
      {"JSON, exactly the limit", https::AnswerKind::Json, json, "", true},
      {"EST, 1 GiB declared", https::AnswerKind::Est, kGiB, "", false},
      {"EST, 1 GiB until the connection closes", https::AnswerKind::Est, kGiB, R"("content_length": "none",)", false},
      {"EST, 1 GiB chunked", https::AnswerKind::Est, kGiB, R"("chunked": true,)", false},
      {"EST, one byte over, declared", https::AnswerKind::Est, est + 1, "", false},
      {"EST, exactly the limit", https::AnswerKind::Est, est, R"("chunked": true,)", true},
  };
  test::ResetPeakResident();
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    // framing ends with a comma, or is empty for a declared length, so it can sit directly before
    // "fill". The fill entry asks the service for size copies of one byte.
    service_.SetScenario(std::string(R"({"routes": {"/big": {)") + row.framing + R"("fill": {"size": )" +
                         std::to_string(row.size) + R"(, "byte": "["}}}})");
    Request request = Get(service_.Url("/big"));
    request.answerKind = row.kind;
    Response response = https::Perform(request);
    EXPECT_EQ(response.status, 200);
    if (row.fits) {
      EXPECT_TRUE(response.ok()) << response.cause;
      EXPECT_EQ(static_cast<int64_t>(response.body.size()), row.size);
      continue;
    }
    EXPECT_EQ(response.failure, Failure::Read);
    EXPECT_EQ(https::FailureLine(response, https::kGetTexts),
              "Could not read response data : answer larger than the limit of " +
                  std::to_string(https::AnswerLimit(row.kind)) + " bytes");
    // Unlike a body cut short, an answer over the limit keeps none of its bytes.
    EXPECT_TRUE(response.body.empty());
  }
  if (test::kMemoryIsMeasurable) {
    // Peak memory stays under 64 MiB across all rows, 1 GiB answers included, so oversized bodies
    // are dropped while they are read, not after.
    EXPECT_LT(test::PeakResident(), 64 * test::kMiB);
  }
}

// ---- credentials stay with their origin ----

TEST_F(HttpsClientTest, CredentialsAreNeverRedirectedToAnotherOrigin) {
  SilentListener otherPort;
  // The same service under another host name is another origin.
  std::string otherHost = "https://localhost:" + std::to_string(service_.Port());
  // A port that accepts and never answers. A credential that leaked there would show in Touched at
  // the end.
  std::string elsewhere = "https://127.0.0.1:" + std::to_string(otherPort.port()) + "/userinfo";
  service_.SetScenario(R"({"routes": {
      "/same": {"redirect": {"to": "{base}/userinfo"}},
      "/relative": {"redirect": {"to": "/userinfo", "status": 307}},
      "/host": {"redirect": {"to": ")" + otherHost + R"(/userinfo"}},
      "/port": {"redirect": {"to": ")" + elsewhere + R"("}},
      "/late": {"redirect": {"to": ")" + otherHost + R"(/userinfo", "count": 3}}}})");
  struct Row {
    const char* what;
    const char* path;
    const char* header;
    const char* value;
    bool followed;
  };
  // The empty API key is followed to another host, so an empty value counts as no credential.
  // "/late" shows that the origin is checked on every hop, not only the first.
  const std::vector<Row> rows = {
      {"API key, same origin", "/same", "X-Tindrasol-Api-Key", "key-1", true},
      {"API key, relative location", "/relative", "X-Tindrasol-Api-Key", "key-1", true},
      {"API key, other host", "/host", "X-Tindrasol-Api-Key", "key-1", false},
      {"API key, other port", "/port", "X-Tindrasol-Api-Key", "key-1", false},
      {"API key, other host after same-origin hops", "/late", "X-Tindrasol-Api-Key", "key-1", false},
      {"bearer token, same origin", "/same", "Authorization", "Bearer est-1", true},
      {"bearer token, other host", "/host", "Authorization", "Bearer est-1", false},
      {"empty API key, other host", "/host", "X-Tindrasol-Api-Key", "", true},
      {"no credential, other host", "/host", nullptr, nullptr, true},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    service_.ClearJournal();
    Request request = Get(service_.Url(row.path));
    if (row.header != nullptr) request.AddHeader(row.header, row.value);
    Response response = https::Perform(request);
    auto journal = service_.Journal();
    ASSERT_FALSE(journal.empty());
    const JournalEntry& last = journal.back();
    if (row.followed) {
      ASSERT_TRUE(response.ok()) << response.cause;
      EXPECT_EQ(response.status, 200);
      EXPECT_EQ(last.route, "userinfo");
      if (row.header != nullptr) {
        EXPECT_EQ(last.Header(row.header), row.value);
      }
      continue;
    }
    // A refused redirect reports the fixed cross-origin text with status 0, and the hop is never
    // made.
    EXPECT_EQ(response.failure, Failure::Send);
    EXPECT_EQ(response.cause, https::kCrossOriginRedirect);
    EXPECT_EQ(response.status, 0);
    for (const auto& entry : journal) {
      EXPECT_NE(entry.route, "userinfo");
      // The other-host case reaches the same service as localhost, so following it would leave a
      // journal entry with that Host header.
      EXPECT_NE(entry.Header("Host"), "localhost:" + std::to_string(service_.Port()));
    }
  }
  EXPECT_FALSE(otherPort.Touched());
}

// The origin check reads each answer as libcurl does: a status line with two
// spaces is still a redirect, and of two Location headers the first counts.
// A second service on another port stands for the other origin; its journal
// shows whatever reached it.
TEST_F(HttpsClientTest, OriginCheckSeesTheRedirectLibcurlFollows) {
  ProvisioningService other(R"({"userinfo": {"json": {"organization_name": "Other Organisation"}}})");
  ASSERT_TRUE(other.Running()) << other.StartError();
  test::TempDir trustDir;
  std::string bundle = trustDir / "both.pem";
  // The bundle holds both CAs, so a redirect to the other service is refused only by the origin
  // check and never by verification.
  test::WriteFile(bundle, test::ReadFile(service_.CaFile()) + test::ReadFile(other.CaFile()));
  ScopedEnv trustBoth("SSL_CERT_FILE", bundle);

  std::string there = other.Url("/userinfo");
  // Builds a 302 route. The status line is replaced only when one is given, and the Location
  // headers are sent in the order listed.
  auto answer = [](const std::string& statusLine, std::vector<std::string> locations) {
    nlohmann::json route = {{"status", 302}, {"headers", nlohmann::json::array()}};
    if (!statusLine.empty()) route["status_line"] = statusLine;
    for (const auto& location : locations) route["headers"].push_back({"Location", location});
    return route;
  };
  nlohmann::json routes = {
      {"/double-there", answer("HTTP/1.1  302 Found", {there})},
      {"/double-here", answer("HTTP/1.1  302 Found", {"/userinfo"})},
      {"/two-there-first", answer("", {there, "{base}/userinfo"})},
      {"/two-here-first", answer("", {"{base}/userinfo", there})},
      {"/absolute", answer("", {"{base}/userinfo"})},
      {"/relative", answer("", {"/userinfo"})},
      {"/port", answer("", {there})},
  };
  service_.SetScenario(nlohmann::json{{"routes", routes}}.dump());

  enum class Ends { Here, There, Refused };
  struct Row {
    const char* path;
    bool credential;
    Ends ends;
  };
  const std::vector<Row> rows = {
      {"/double-there", true, Ends::Refused},   {"/double-here", true, Ends::Here},
      {"/two-there-first", true, Ends::Refused}, {"/two-here-first", true, Ends::Here},
      {"/absolute", true, Ends::Here},           {"/relative", true, Ends::Here},
      {"/port", true, Ends::Refused},            {"/double-there", false, Ends::There},
      {"/two-there-first", false, Ends::There},  {"/port", false, Ends::There},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(std::string(row.path) + (row.credential ? " with a key" : " without a key"));
    service_.ClearJournal();
    other.ClearJournal();
    Request request = Get(service_.Url(row.path));
    if (row.credential) request.AddHeader("X-Tindrasol-API-Key", "key-1");
    Response response = https::Perform(request);
    auto here = service_.Journal();
    auto elsewhere = other.Journal();
    for (const auto& entry : elsewhere) EXPECT_FALSE(entry.Header("X-Tindrasol-Api-Key").has_value());
    switch (row.ends) {
      case Ends::Here:
        ASSERT_TRUE(response.ok()) << response.cause;
        EXPECT_EQ(response.status, 200);
        EXPECT_THAT(std::string(AsText(response.body)), HasSubstr("Test Organisation"));
        // Two entries here: the redirect hop and userinfo, and the key is carried to the second.
        ASSERT_EQ(here.size(), 2u);
        EXPECT_EQ(here[1].route, "userinfo");
        EXPECT_EQ(here[1].Header("X-Tindrasol-Api-Key"), "key-1");
        EXPECT_TRUE(elsewhere.empty());
        break;
      case Ends::There:
        ASSERT_TRUE(response.ok()) << response.cause;
        EXPECT_EQ(response.status, 200);
        EXPECT_THAT(std::string(AsText(response.body)), HasSubstr("Other Organisation"));
        EXPECT_EQ(here.size(), 1u);
        ASSERT_EQ(elsewhere.size(), 1u);
        EXPECT_EQ(elsewhere[0].route, "userinfo");
        break;
      case Ends::Refused:
        EXPECT_EQ(response.failure, Failure::Send);
        EXPECT_EQ(response.cause, https::kCrossOriginRedirect);
        EXPECT_EQ(response.status, 0);
        EXPECT_TRUE(response.headers.empty());
        EXPECT_TRUE(response.body.empty());
        EXPECT_EQ(here.size(), 1u);
        EXPECT_TRUE(elsewhere.empty());
        break;
    }
  }
}

// Followed by hand, redirects keep libcurl's method rules: a POST answered
// 301, 302 or 303 goes on as a GET without its body, 307 and 308 repeat it.
TEST_F(HttpsClientTest, RedirectsKeepTheMethodRules) {
  nlohmann::json routes = {{"/landing", {{"method", nullptr}, {"body", "landed"}}}};
  for (int status : {301, 302, 303, 307, 308}) {
    routes["/moved-" + std::to_string(status)] = {{"method", nullptr},
                                                  {"redirect", {{"to", "/landing"}, {"status", status}}}};
  }
  service_.SetScenario(nlohmann::json{{"routes", routes}}.dump());
  struct Row {
    int status;
    const char* method;  // at the landing
    const char* body;
  };
  const std::vector<Row> rows = {
      {301, "GET", ""}, {302, "GET", ""}, {303, "GET", ""}, {307, "POST", "payload"}, {308, "POST", "payload"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.status);
    service_.ClearJournal();
    Request post;
    post.method = Method::Post;
    post.url = service_.Url("/moved-" + std::to_string(row.status));
    post.AddHeader("X-Tindrasol-API-Key", "key-1");
    post.AddHeader("Content-Type", "application/json");
    post.body = ToSecureBytes("payload");
    Response response = https::Perform(post);
    ASSERT_TRUE(response.ok()) << response.cause;
    EXPECT_EQ(response.status, 200);
    EXPECT_EQ(AsText(response.body), "landed");
    auto journal = service_.Journal();
    ASSERT_EQ(journal.size(), 2u);
    EXPECT_EQ(journal[0].method, "POST");
    EXPECT_EQ(journal[0].body, "payload");
    EXPECT_EQ(journal[1].path, "/landing");
    EXPECT_EQ(journal[1].method, row.method);
    EXPECT_EQ(journal[1].body, row.body);
    // Every landing is on the same origin, so the key goes with the redirected request whatever
    // its method.
    EXPECT_EQ(journal[1].Header("X-Tindrasol-Api-Key"), "key-1");
  }
}

// ---- one client for a series ----

TEST_F(HttpsClientTest, OneClientServesASeriesOnOneConnection) {
  // The route answers the three calls in turn. The 401 still counts as ok(), because a status is
  // not a transport failure.
  service_.SetScenario(R"({"revoke_certificate": {"sequence": [
      {"json": {"revoked": true, "disconnections": []}},
      {"status": 401, "body": "no"},
      {"json": {"revoked": false, "disconnections": ["a"]}}]}})");
  {
    // The Client lives only in this block. The fourth request goes through https::Perform after
    // the Client is destroyed, and must arrive on another connection than the first three, which
    // share one.
    https::Client client;
    std::vector<long> statuses;
    for (int i = 0; i < 3; ++i) {
      Request request = Get(service_.Url("/selfservice/revoke_certificate?serial=" + std::to_string(i)));
      request.AddHeader("X-Tindrasol-API-Key", "");
      Response response = client.Perform(request);
      ASSERT_TRUE(response.ok()) << response.cause;
      statuses.push_back(response.status);
    }
    EXPECT_EQ(statuses, (std::vector<long>{200, 401, 200}));
  }
  https::Perform(Get(service_.Url("/config")));
  auto journal = service_.Journal();
  ASSERT_EQ(journal.size(), 4u);
  EXPECT_EQ(journal[0].connection, journal[1].connection);
  EXPECT_EQ(journal[1].connection, journal[2].connection);
  EXPECT_NE(journal[3].connection, journal[2].connection);
  EXPECT_EQ(journal[2].query, "serial=2");
  // The empty key still arrives as a header with an empty value on a reused connection.
  EXPECT_EQ(journal[2].Header("X-Tindrasol-Api-Key"), "");
}

TEST(HttpsClientNames, CanonicalHeaderNames) {
  // Each letter at the start or after a hyphen is upper case and the rest lower case. A name with
  // a space is returned unchanged.
  EXPECT_EQ(https::CanonicalHeaderName("X-Tindrasol-API-Key"), "X-Tindrasol-Api-Key");
  EXPECT_EQ(https::CanonicalHeaderName("content-type"), "Content-Type");
  EXPECT_EQ(https::CanonicalHeaderName("USER-AGENT"), "User-Agent");
  EXPECT_EQ(https::CanonicalHeaderName("bad name"), "bad name");
}

}  // namespace
}  // namespace palvine
