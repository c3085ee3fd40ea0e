#include "common/network/devices.h"

#include <gtest/gtest.h>

#include "lib/palvine.h"
#include "tests/support/nm_mock.h"
#include "tests/support/peer_process.h"
#include "tests/support/test_support.h"

namespace palvine {
namespace {

using test::ReadFile;
using test::ScopedEnv;
using test::SplitLines;
using test::SystemBusMock;
using test::TempDir;

// The engine log of one test, read back when the test is done with it.
class LogFile {
 public:
  LogFile() { Lib_LogInit("ui", dir_.path().c_str()); }
  ~LogFile() { Finish(); }
  // The messages, without date, time and source.
  std::vector<std::string> Finish() {
    if (open_) Lib_LogClose();
    open_ = false;
    std::vector<std::string> messages;
    for (const auto& line : SplitLines(ReadFile(dir_ / "ui.log"))) {
      size_t at = line.find(" [");
      if (at == std::string::npos) continue;
      std::string message = line.substr(at + 1);
      if (message.find("LOG S") != std::string::npos || message.find(" module log :") != std::string::npos) continue;
      messages.push_back(message);
    }
    return messages;
  }

 private:
  TempDir dir_;
  bool open_ = true;
};

std::string Info(std::string_view text) { return "[INFO]:" + std::string(text); }
std::string Error(std::string_view text) { return "[ERRO]:" + std::string(text); }

TEST(Devices, ListsEveryDeviceWithItsTypeInOrder) {
  SystemBusMock bus;
  std::string wired = bus.AddEthernetDevice("eth", "eth0");
  bus.AddDeviceWithTextType("odd", "1");
  std::string wireless = bus.AddWifiDevice("wifi", "wlan0");

  LogFile log;
  auto devices = GetDevices();
  ASSERT_EQ(devices.size(), 2u);
  EXPECT_EQ(devices[0].DevicePath, wired);
  EXPECT_EQ(devices[0].DeviceType, kDeviceTypeEthernet);
  EXPECT_EQ(devices[1].DevicePath, wireless);
  EXPECT_EQ(devices[1].DeviceType, kDeviceTypeWifi);
  // A DeviceType that is not a uint32 drops the device without a word.
  EXPECT_EQ(log.Finish(), std::vector<std::string>{Info(kGettingDevices)});
}

TEST(Devices, TwoEthernetDevicesGiveTheSecondAndBothAddresses) {
  SystemBusMock bus;
  bus.AddEthernetDevice("first", "enp1s0", "52:54:00:00:00:01");
  bus.AddWifiDevice("wifi", "wlan0", "52:54:00:00:00:09");
  bus.AddEthernetDevice("second", "enp2s0", "52:54:00:00:00:02");

  LogFile log;
  EXPECT_EQ(GetInterfaceName(false), "enp2s0");
  EXPECT_EQ(log.Finish(), (std::vector<std::string>{Info(kGettingDevices),
                                                     Info(std::string(kInterfaceMacAddress) + "\"52:54:00:00:00:01\""),
                                                     Info(std::string(kInterfaceMacAddress) + "\"52:54:00:00:00:02\"")}));
}

TEST(Devices, AMissingAddressIsLoggedAndTheInterfaceStillCounts) {
  SystemBusMock bus;
  bus.AddEthernetDevice("first", "eth0");  // HwAddress only on …Device.Wired

  LogFile log;
  EXPECT_EQ(GetInterfaceName(false), "eth0");
  auto messages = log.Finish();
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_TRUE(messages[1].starts_with(Error(kErrorMacAddress))) << messages[1];
  EXPECT_NE(messages[1].find("HwAddress"), std::string::npos) << messages[1];
}

TEST(Devices, QuotesAroundTheInterfaceNameAreDropped) {
  SystemBusMock bus;
  bus.AddEthernetDevice("first", "\"\"eth0\"", "52:54:00:00:00:01");
  EXPECT_EQ(GetInterfaceName(false), "eth0");
}

TEST(Devices, WifiOnlyHasNoEthernetInterface) {
  SystemBusMock bus;
  bus.AddWifiDevice("wifi", "wlan0", "52:54:00:00:00:09");

  LogFile log;
  EXPECT_EQ(GetInterfaceName(false), "");
  EXPECT_EQ(log.Finish(), std::vector<std::string>{Info(kGettingDevices)});
  EXPECT_EQ(GetInterfaceName(true), "wlan0");
}

TEST(Devices, WithoutABusTheListIsEmpty) {
  TempDir dir;
  ScopedEnv address("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=" + (dir / "no-bus"));

  LogFile log;
  EXPECT_TRUE(GetDevices().empty());
  EXPECT_EQ(GetInterfaceName(false), "");
  auto messages = log.Finish();
  ASSERT_EQ(messages.size(), 4u);
  EXPECT_EQ(messages[0], Info(kGettingDevices));
  EXPECT_EQ(messages[1], Error(std::string(kErrorSystemBus) + "no such file or directory"));
}

TEST(Devices, ANetworkManagerThatNeverAnswersTimesOut) {
  SystemBusMock bus;
  bus.AddEthernetDevice("eth0", "eth0");
  bus.DelayGetDevices(60);
  // The bus library's default call time-out, shortened through its own setting.
  ScopedEnv timeout("SYSTEMD_BUS_TIMEOUT", "1s");

  LogFile log;
  EXPECT_EQ(GetInterfaceName(false), "");
  auto messages = log.Finish();
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_TRUE(messages[1].starts_with(Error(kErrorAllDevices))) << messages[1];
  EXPECT_NE(messages[1].find("timed out"), std::string::npos) << messages[1];
}

TEST(Devices, ABusWithoutNetworkManagerHasNoDevices) {
  SystemBusMock bus(false);

  LogFile log;
  EXPECT_EQ(GetInterfaceName(false), "");
  auto messages = log.Finish();
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_TRUE(messages[1].starts_with(Error(kErrorAllDevices))) << messages[1];
  EXPECT_NE(messages[1].find("org.freedesktop.NetworkManager"), std::string::npos) << messages[1];
}

}  // namespace
}  // namespace palvine
