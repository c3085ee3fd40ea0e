#pragma once
// Everything an end-to-end engine test talks to, on this machine: a temporary
// HOME, the provisioning + EST test service (trusted through SSL_CERT_FILE),
// the Go stand-in of the local network service and a NetworkManager mock on a
// private bus with one Ethernet and one Wi-Fi device. The engine log goes to
// ui.log in the data folder, as in the application.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/net_service.h"
#include "tests/support/nm_mock.h"
#include "tests/support/provisioning_service.h"
#include "tests/support/test_support.h"

namespace palvine::test {

class ProvisioningWorld {
 public:
  struct Options {
    std::string scenario = "{}";
    bool ethernet = true;
  };
  ProvisioningWorld() : ProvisioningWorld(Options{}) {}
  explicit ProvisioningWorld(const Options& options);
  ~ProvisioningWorld();
  ProvisioningWorld(const ProvisioningWorld&) = delete;
  ProvisioningWorld& operator=(const ProvisioningWorld&) = delete;

  // A selvodp: link whose payload names `configUrl` (default: the service's
  // /config) and carries `token`.
  std::string Link(std::string_view token = "one-time-token-1", std::string configUrl = "") const;

  const std::string& Home() const { return home_.path(); }
  std::string DataFile(std::string_view name) const;
  // Names of the certificate and key files in the data folder, sorted.
  std::vector<std::string> ConnectionFiles() const;
  std::string LogText() const;  // ui.log so far
  // "[LEVEL]:message" parts of the log lines written since the last call.
  std::vector<std::string> TakeLog();

  ProvisioningService& service() { return *service_; }
  NetService& netService() { return *netService_; }
  SystemBusMock& bus() { return *bus_; }

 private:
  TempDir home_;
  std::unique_ptr<ScopedEnv> homeEnv_;
  std::unique_ptr<ScopedEnv> tzEnv_;
  std::unique_ptr<ProvisioningService> service_;
  std::unique_ptr<ServiceTrust> trust_;
  std::unique_ptr<NetService> netService_;
  std::unique_ptr<SystemBusMock> bus_;
  size_t logOffset_ = 0;
};

}  // namespace palvine::test
