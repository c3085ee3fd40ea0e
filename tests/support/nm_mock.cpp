/*
 * Runs a private dbus-daemon of the system kind in a temporary folder, points
 * DBUS_SYSTEM_BUS_ADDRESS at it and keeps an sd-bus connection to it; optionally a python-dbusmock
 * NetworkManager template joins that bus. The Add and Answer methods reshape the mock through its
 * org.freedesktop.DBus.Mock interface, so they need a constructor run with NetworkManager. Failed
 * calls throw a runtime_error carrying the bus error text.
 */
#include "tests/support/nm_mock.h"

#include <systemd/sd-bus.h>

#include <stdexcept>

namespace palvine::test {

namespace {

constexpr const char* kNmName = "org.freedesktop.NetworkManager";
constexpr const char* kMockInterface = "org.freedesktop.DBus.Mock";
constexpr const char* kMockMainObject = "/org/freedesktop";
constexpr const char* kDeviceInterface = "org.freedesktop.NetworkManager.Device";
constexpr const char* kDevicesPath = "/org/freedesktop/NetworkManager/Devices/";
constexpr int32_t kDeviceActivated = 100;

// A bus of the system kind that lets everyone in: only the tests use it.
constexpr std::string_view kBusConfig = R"(<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>system</type>
  <listen>unix:path=@SOCKET@</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow user="*"/>
    <allow own="*"/>
    <allow send_destination="*" eavesdrop="true"/>
    <allow receive_sender="*"/>
  </policy>
</busconfig>
)";

// Uses the bus error's message when there is one, else the negated result, e.g. -13 gives "error
// 13"; the error is freed before throwing.
void Check(int result, sd_bus_error& error, const char* what) {
  if (result >= 0) return;
  std::string cause = error.message ? error.message : "error " + std::to_string(-result);
  sd_bus_error_free(&error);
  throw std::runtime_error(std::string(what) + ": " + cause);
}

}  // namespace

SystemBusMock::SystemBusMock(bool withNetworkManager) {
  std::string config = kBusConfig.data();
  // 8 is the length of "@SOCKET@", so the placeholder becomes the socket path inside the folder.
  config.replace(config.find("@SOCKET@"), 8, dir_ / "system_bus_socket");
  WriteFile(dir_ / "bus.conf", config);
  daemon_.Start({"/usr/bin/dbus-daemon", "--nofork", "--print-address=1", "--config-file=" + (dir_ / "bus.conf")},
                dir_ / "dbus-daemon.log", true);
  // --print-address=1 makes the daemon write its address on standard output, taken here as the
  // first line.
  auto line = daemon_.ReadLine();
  if (!line || line->empty()) throw std::runtime_error("dbus-daemon printed no address: " + ReadFile(dir_ / "dbus-daemon.log"));
  address_ = *line;
  // Set through env_, so code under test that opens the system bus reaches this daemon.
  env_ = std::make_unique<ScopedEnv>("DBUS_SYSTEM_BUS_ADDRESS", address_);

  int result = sd_bus_new(&bus_);
  if (result >= 0) result = sd_bus_set_address(bus_, address_.c_str());
  // As a bus client the connection says Hello on start, which lets it call the daemon and other
  // peers.
  if (result >= 0) result = sd_bus_set_bus_client(bus_, 1);
  if (result >= 0) result = sd_bus_start(bus_);
  if (result < 0) throw std::runtime_error("cannot connect to the private bus");

  if (!withNetworkManager) return;
  mock_.Start({"/usr/bin/python3", "-m", "dbusmock", "--template", "networkmanager"}, dir_ / "dbusmock.log");
  // Polls NameHasOwner until the NetworkManager name is owned or the mock process ends; a failed
  // call leaves has at 0 and the wait goes on.
  bool up = WaitFor([this] {
    sd_bus_error error = SD_BUS_ERROR_NULL;
    sd_bus_message* reply = nullptr;
    int has = 0;
    int r = sd_bus_call_method(bus_, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                               "NameHasOwner", &error, &reply, "s", kNmName);
    if (r >= 0) sd_bus_message_read(reply, "b", &has);
    sd_bus_message_unref(reply);
    sd_bus_error_free(&error);
    return has != 0 || !mock_.Running();
  });
  if (!up || !mock_.Running()) throw std::runtime_error("dbusmock did not start: " + ReadFile(dir_ / "dbusmock.log"));
}

SystemBusMock::~SystemBusMock() {
  // The client connection closes first, then the mock and the daemon it was connected to.
  sd_bus_flush_close_unref(bus_);
  mock_.Stop();
  daemon_.Stop();
}

std::string SystemBusMock::CallAdd(const char* method, std::string_view name, std::string_view interface) {
  sd_bus_error error = SD_BUS_ERROR_NULL;
  sd_bus_message* reply = nullptr;
  // The mock's add methods take a device name, an interface name and a state; every device here is
  // added in the state kDeviceActivated.
  int r = sd_bus_call_method(bus_, kNmName, kMockMainObject, kMockInterface, method, &error, &reply, "ssi",
                             std::string(name).c_str(), std::string(interface).c_str(), kDeviceActivated);
  Check(r, error, method);
  const char* path = nullptr;
  sd_bus_message_read(reply, "s", &path);
  // A path that was not read leaves an empty string.
  std::string result = path ? path : "";
  sd_bus_message_unref(reply);
  return result;
}

std::string SystemBusMock::AddEthernetDevice(std::string_view name, std::string_view interface, std::string_view mac) {
  std::string path = CallAdd("AddEthernetDevice", name, interface);
  if (!mac.empty()) AddDeviceProperty(path, "HwAddress", mac);
  return path;
}

std::string SystemBusMock::AddWifiDevice(std::string_view name, std::string_view interface, std::string_view mac) {
  std::string path = CallAdd("AddWiFiDevice", name, interface);
  if (!mac.empty()) AddDeviceProperty(path, "HwAddress", mac);
  return path;
}

void SystemBusMock::AddDeviceProperty(std::string_view path, std::string_view name, std::string_view value) {
  sd_bus_error error = SD_BUS_ERROR_NULL;
  int r = sd_bus_call_method(bus_, kNmName, std::string(path).c_str(), kMockInterface, "AddProperty", &error, nullptr,
                             "ssv", kDeviceInterface, std::string(name).c_str(), "s", std::string(value).c_str());
  Check(r, error, "AddProperty");
}

void SystemBusMock::AnswerGetDevicesWith(const std::string& code) {
  sd_bus_error error = SD_BUS_ERROR_NULL;
  int r = sd_bus_call_method(bus_, kNmName, "/org/freedesktop/NetworkManager", kMockInterface, "AddMethod", &error,
                             nullptr, "sssss", kNmName, "GetDevices", "", "ao", code.c_str());
  Check(r, error, "AddMethod");
}

void SystemBusMock::DelayGetDevices(int seconds) {
  // DelayGetDevices(3) installs "import time; time.sleep(3); ret = []", an empty list after three
  // seconds.
  AnswerGetDevicesWith("import time; time.sleep(" + std::to_string(seconds) + "); ret = []");
}

void SystemBusMock::KeepOnlyDevices(const std::vector<std::string>& names) {
  std::string code = "ret = [";
  // {"eth0"} gives "ret = ['/org/freedesktop/NetworkManager/Devices/eth0', ]", which Python
  // accepts; no names gives "ret = []".
  for (const std::string& name : names) code += "'" + std::string(kDevicesPath) + name + "', ";
  AnswerGetDevicesWith(code + "]");
}

std::string SystemBusMock::AddDeviceWithTextType(std::string_view name, std::string_view type) {
  std::string path = kDevicesPath + std::string(name);
  sd_bus_error error = SD_BUS_ERROR_NULL;
  int r = sd_bus_call_method(bus_, kNmName, kMockMainObject, kMockInterface, "AddObject", &error, nullptr,
                             "ssa{sv}a(ssss)", path.c_str(), kDeviceInterface, 1, "DeviceType", "s",
                             std::string(type).c_str(), 0);
  Check(r, error, "AddObject");
  return path;
}

}  // namespace palvine::test
