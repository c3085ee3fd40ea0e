#include "tests/support/provisioning_world.h"

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>

#include <nlohmann/json.hpp>

#include "common/data/profile_store.h"
#include "common/network_connections.h"
#include "common/utilities/base64.h"
#include "lib/palvine.h"

namespace palvine::test {

ProvisioningWorld::ProvisioningWorld(const Options& options) {
  homeEnv_ = std::make_unique<ScopedEnv>("HOME", home_.path());
  std::string data = home_ / ".selvo-palvine";
  // The data folder is made owner-only; a mkdir failure, for example because the folder already
  // exists, is ignored.
  mkdir(data.c_str(), 0700);
  Lib_LogInit("ui", data.c_str());
  ResetProfileStoreForTesting();
  service_ = std::make_unique<ProvisioningService>(options.scenario);
  trust_ = std::make_unique<ServiceTrust>(*service_);
  netService_ = std::make_unique<NetService>();
  bus_ = std::make_unique<SystemBusMock>();
  // The Wi-Fi device is always added; the Ethernet device only when the options ask for it.
  if (options.ethernet) bus_->AddEthernetDevice("eth0", "eth0", "52:54:00:12:34:56");
  bus_->AddWifiDevice("wlan0", "wlan0", "52:54:00:ab:cd:ef");
}

ProvisioningWorld::~ProvisioningWorld() { Lib_LogClose(); }

std::string ProvisioningWorld::Link(std::string_view token, std::string configUrl) const {
  if (configUrl.empty()) configUrl = service_->Url("/config");
  nlohmann::json payload = {{"token", token}, {"config_endpoint", configUrl}};
  std::string text = base64::EncodeStd(payload.dump());
  while (!text.empty() && text.back() == '=') text.pop_back();
  // "+" means a blank in the link's outer layer.
  std::string escaped;
  // Only "+" is escaped; "/" stays as it is.
  for (char c : text) escaped += c == '+' ? std::string("%2B") : std::string(1, c);
  return "selvodp://provision?data=" + escaped;
}

std::string ProvisioningWorld::DataFile(std::string_view name) const {
  return home_ / (".selvo-palvine/" + std::string(name));
}

std::vector<std::string> ProvisioningWorld::ConnectionFiles() const {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(DataFile(""))) {
    std::string name = entry.path().filename();
    for (auto ending : {kCaFileEnding, kUserFileEnding, kKeyPemFileEnding, kKeyP12FileEnding}) {
      if (name.ends_with(ending)) names.push_back(name);
    }
  }
  std::sort(names.begin(), names.end());
  return names;
}

std::string ProvisioningWorld::LogText() const { return ReadFile(DataFile("ui.log")); }

std::vector<std::string> ProvisioningWorld::TakeLog() {
  std::string text = LogText();
  std::vector<std::string> parts;
  // std::min keeps the offset valid if ui.log has shrunk. Lines without " [" are dropped, and the
  // rest keep the text from "[" onward.
  for (const auto& line : SplitLines(std::string_view(text).substr(std::min(logOffset_, text.size())))) {
    auto at = line.find(" [");
    if (at != std::string::npos) parts.push_back(line.substr(at + 1));
  }
  logOffset_ = text.size();
  return parts;
}

}  // namespace palvine::test
