#pragma once
// A private D-Bus daemon standing in for the system bus, optionally with
// python3-dbusmock's NetworkManager template on it. DBUS_SYSTEM_BUS_ADDRESS
// names the private bus while the object lives.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/peer_process.h"
#include "tests/support/test_support.h"

struct sd_bus;

namespace palvine::test {

class SystemBusMock {
 public:
  // Without NetworkManager the bus answers every call to it with an error.
  explicit SystemBusMock(bool withNetworkManager = true);
  ~SystemBusMock();
  SystemBusMock(const SystemBusMock&) = delete;
  SystemBusMock& operator=(const SystemBusMock&) = delete;

  const std::string& address() const { return address_; }

  // Devices of the template (object path /org/freedesktop/NetworkManager/
  // Devices/<name>); the object path comes back. The template keeps a MAC
  // only on the type-specific interface; a non-empty `mac` is also set as
  // HwAddress of org.freedesktop.NetworkManager.Device, where the engine
  // reads it.
  std::string AddEthernetDevice(std::string_view name, std::string_view interface, std::string_view mac = {});
  std::string AddWifiDevice(std::string_view name, std::string_view interface, std::string_view mac = {});
  // A string property on org.freedesktop.NetworkManager.Device.
  void AddDeviceProperty(std::string_view path, std::string_view name, std::string_view value);
  // NetworkManager's GetDevices answers only after `seconds` (the mock is
  // busy all that time).
  void DelayGetDevices(int seconds);
  // From now on GetDevices lists only the devices named (as the Add…Device
  // calls named them): the others were unplugged.
  void KeepOnlyDevices(const std::vector<std::string>& names);
  // A device whose DeviceType is the string `type` instead of a uint32.
  std::string AddDeviceWithTextType(std::string_view name, std::string_view type);

 private:
  std::string CallAdd(const char* method, std::string_view name, std::string_view interface);
  // GetDevices runs this Python code (which sets `ret`) from now on.
  void AnswerGetDevicesWith(const std::string& code);

  TempDir dir_;
  PeerProcess daemon_;
  PeerProcess mock_;
  std::string address_;
  std::unique_ptr<ScopedEnv> env_;
  sd_bus* bus_ = nullptr;
};

}  // namespace palvine::test
