#pragma once
// The machine's network devices as NetworkManager lists them on the system
// D-Bus (DBUS_SYSTEM_BUS_ADDRESS is honoured).

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace palvine {

inline constexpr std::string_view kNetworkManagerName = "org.freedesktop.NetworkManager";
inline constexpr std::string_view kNetworkManagerPath = "/org/freedesktop/NetworkManager";
inline constexpr std::string_view kNetworkManagerInterface = "org.freedesktop.NetworkManager";
inline constexpr std::string_view kDeviceInterface = "org.freedesktop.NetworkManager.Device";

inline constexpr uint32_t kDeviceTypeEthernet = 1;
inline constexpr uint32_t kDeviceTypeWifi = 2;

// Log texts.
inline constexpr std::string_view kGettingDevices = "Getting Devices Lists";
inline constexpr std::string_view kErrorSystemBus = "Error getting system dbus reference: ";
inline constexpr std::string_view kErrorAllDevices = "Error getting all devices: ";
inline constexpr std::string_view kErrorDevices = "Error getting devices: ";
inline constexpr std::string_view kErrorMacAddress = "Error getting mac address: ";
inline constexpr std::string_view kInterfaceMacAddress = "Interface MAC ADDRESS : ";

struct networkDeviceStruct {
  std::string DevicePath;  // NetworkManager object path; empty when not a valid one
  uint32_t DeviceType = 0;
};

// Every device in NetworkManager's order with its type. A device whose type
// cannot be read is logged and left out; one whose type is not an unsigned
// 32-bit value is left out silently. Empty when the bus or NetworkManager
// cannot be reached (logged).
std::vector<networkDeviceStruct> GetDevices();

// The interface name of the last Ethernet (or, with `wifi`, Wi-Fi) device
// whose name can be read, logging each such device's hardware address;
// empty when there is none.
std::string GetInterfaceName(bool wifi);

}  // namespace palvine
