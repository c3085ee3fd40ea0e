#include "common/network/devices.h"

#include <gtest/gtest.h>

#include "lib/palvine.h"
#include "tests/support/log_capture.h"
#include "tests/support/nm_mock.h"
#include "tests/support/peer_process.h"
#include "tests/support/test_support.h"

namespace palvine {
namespace {

using test::Erro;
using test::Info;
using test::LogCapture;
using test::ScopedEnv;
using test::SystemBusMock;
using test::TempDir;

TEST(Devices, ListsEveryDeviceWithItsTypeInOrder) {
  SystemBusMock bus;
  std::string wired = bus.AddEthernetDevice("eth", "eth0");
  bus.AddDeviceWithTextType("odd", "1");
  std::string wireless = bus.AddWifiDevice("wifi", "wlan0");

  LogCapture log;
  auto devices = GetDevices();
  ASSERT_EQ(devices.size(), 2u);
  EXPECT_EQ(devices[0].DevicePath, wired);
  EXPECT_EQ(devices[0].DeviceType, kDeviceTypeEthernet);
  EXPECT_EQ(devices[1].DevicePath, wireless);
  EXPECT_EQ(devices[1].DeviceType, kDeviceTypeWifi);
  // A DeviceType that is not a uint32 drops the device without a word.
  EXPECT_EQ(log.Take(), std::vector<std::string>{Info(kGettingDevices)});
}

TEST(Devices, TwoEthernetDevicesGiveTheSecondAndBothAddresses) {
  SystemBusMock bus;
  bus.AddEthernetDevice("first", "enp1s0", "52:54:00:00:00:01");
  bus.AddWifiDevice("wifi", "wlan0", "52:54:00:00:00:09");
  bus.AddEthernetDevice("second", "enp2s0", "52:54:00:00:00:02");

  LogCapture log;
  EXPECT_EQ(GetInterfaceName(false), "enp2s0");
  EXPECT_EQ(log.Take(), (std::vector<std::string>{Info(kGettingDevices),
                                                     Info(std::string(kInterfaceMacAddress) + "\"52:54:00:00:00:01\""),
                                                     Info(std::string(kInterfaceMacAddress) + "\"52:54:00:00:00:02\"")}));
}

TEST(Devices, AMissingAddressIsLoggedAndTheInterfaceStillCounts) {
  SystemBusMock bus;
  bus.AddEthernetDevice("first", "eth0");  // HwAddress only on …Device.Wired

  LogCapture log;
  EXPECT_EQ(GetInterfaceName(false), "eth0");
  auto messages = log.Take();
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_TRUE(messages[1].starts_with(Erro(kErrorMacAddress))) << messages[1];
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

  LogCapture log;
  EXPECT_EQ(GetInterfaceName(false), "");
  EXPECT_EQ(log.Take(), std::vector<std::string>{Info(kGettingDevices)});
  EXPECT_EQ(GetInterfaceName(true), "wlan0");
}

TEST(Devices, WithoutABusTheListIsEmpty) {
  TempDir dir;
  ScopedEnv address("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=" + (dir / "no-bus"));

  LogCapture log;
  EXPECT_TRUE(GetDevices().empty());
  EXPECT_EQ(GetInterfaceName(false), "");
  auto messages = log.Take();
  ASSERT_EQ(messages.size(), 4u);
  EXPECT_EQ(messages[0], Info(kGettingDevices));
  EXPECT_EQ(messages[1], Erro(std::string(kErrorSystemBus) + "no such file or directory"));
}

TEST(Devices, ANetworkManagerThatNeverAnswersTimesOut) {
  SystemBusMock bus;
  bus.AddEthernetDevice("eth0", "eth0");
  bus.DelayGetDevices(60);
  // The bus library's default call time-out, shortened through its own setting.
  ScopedEnv timeout("SYSTEMD_BUS_TIMEOUT", "1s");

  LogCapture log;
  EXPECT_EQ(GetInterfaceName(false), "");
  auto messages = log.Take();
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_TRUE(messages[1].starts_with(Erro(kErrorAllDevices))) << messages[1];
  EXPECT_NE(messages[1].find("timed out"), std::string::npos) << messages[1];
}

TEST(Devices, ABusWithoutNetworkManagerHasNoDevices) {
  SystemBusMock bus(false);

  LogCapture log;
  EXPECT_EQ(GetInterfaceName(false), "");
  auto messages = log.Take();
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_TRUE(messages[1].starts_with(Erro(kErrorAllDevices))) << messages[1];
  EXPECT_NE(messages[1].find("org.freedesktop.NetworkManager"), std::string::npos) << messages[1];
}

}  // namespace
}  // namespace palvine
