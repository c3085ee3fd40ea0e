#pragma once
// The local provisioning + EST service (tests/peers/provisioning_service.py)
// as a test fixture: a real HTTPS server on 127.0.0.1 with its own test CA,
// answering from a scenario the test writes and journaling every request.

#include <nlohmann/json.hpp>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tests/support/peer_process.h"

#include "tests/support/test_support.h"

namespace palvine::test {

// One request as the service received it.
struct JournalEntry {
  std::string method;
  std::string target;               // path and query as sent
  std::string path;
  std::optional<std::string> query; // none without "?"
  std::string version;              // "HTTP/1.1"
  std::string alpn;                 // negotiated ALPN protocol, empty when none
  std::vector<std::pair<std::string, std::string>> headers;  // names exactly as sent
  std::string body;
  std::string route;  // the named route ("token", …), the path of an extra route, "__hop", or empty
  int status = 0;     // what the service answered
  int connection = 0; // TLS connection number, counted from 1
  nlohmann::json raw; // the whole journal line (EST details under "est")

  // First value of that header, name compared without letter case.
  std::optional<std::string> Header(std::string_view name) const;
  std::vector<std::string> HeaderNames() const;
};

class ProvisioningService {
 public:
  struct Options {
    std::string scenario = "{}";
    std::vector<std::string> serverNames;  // names of the server certificate; default 127.0.0.1, localhost
  };

  explicit ProvisioningService(std::string_view scenario = "{}");
  explicit ProvisioningService(const Options& options);
  ~ProvisioningService();
  ProvisioningService(const ProvisioningService&) = delete;
  ProvisioningService& operator=(const ProvisioningService&) = delete;

  // False when the service did not come up; StartError() then says why.
  bool Running() const { return pid_ > 0; }
  const std::string& StartError() const { return startError_; }

  const std::string& BaseUrl() const { return baseUrl_; }  // https://127.0.0.1:<port>
  std::string Url(std::string_view path) const { return baseUrl_ + std::string(path); }
  int Port() const { return port_; }
  std::string CaFile() const { return dir_ / "ca.pem"; }  // for SSL_CERT_FILE
  // PEM file of one of the service's certificates: "ca", "issuing", "other", "server".
  std::string CertificateFile(std::string_view name) const { return dir_ / (std::string(name) + ".pem"); }

  // Replaces the scenario; the service reads it again for the next request.
  void SetScenario(std::string_view json);
  std::vector<JournalEntry> Journal() const;
  // Waits until the journal holds at least `count` requests (a request is
  // journaled as it arrives, before any gate or delay); false on time-out.
  bool WaitForRequests(size_t count, std::chrono::milliseconds limit = std::chrono::seconds(10)) const;
  void ClearJournal();
  void OpenGate(std::string_view name);
  std::string Log() const;  // the service's standard output and error

 private:
  void Start(const Options& options);

  TempDir dir_;
  int pid_ = -1;
  int port_ = 0;
  std::string baseUrl_;
  std::string startError_;
};

// Trust in the service's CA through SSL_CERT_FILE, SSL_CERT_DIR unset and no
// proxy variables, until scope end.
class ServiceTrust {
 public:
  explicit ServiceTrust(const ProvisioningService& service);

 private:
  std::vector<std::unique_ptr<ScopedEnv>> env_;
};

}  // namespace palvine::test
