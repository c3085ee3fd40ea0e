/*
 * Lists NetworkManager's devices over the system D-Bus through sd-bus, and finds an interface name
 * and hardware address by device type. Buses, replies and bus errors are held by owners that free
 * them when they leave scope. GetDevices opens a bus, asks NetworkManager for its device object
 * paths, then reads each device's type with a Properties.Get call. GetInterfaceName filters that
 * list by type and opens its own bus only when needed, to read the Interface and HwAddress
 * strings. The helpers report a failure by returning false with a cause text.
 */
#include "common/network/devices.h"

#include <systemd/sd-bus.h>

#include <cstring>
#include <memory>

#include "common/logger/log.h"
#include "common/utilities/errors.h"

namespace palvine {

namespace {

constexpr const char* kPropertiesInterface = "org.freedesktop.DBus.Properties";

struct BusCloser {
  void operator()(sd_bus* bus) const { sd_bus_flush_close_unref(bus); }
};
using Bus = std::unique_ptr<sd_bus, BusCloser>;

struct MessageUnref {
  void operator()(sd_bus_message* message) const { sd_bus_message_unref(message); }
};
using Message = std::unique_ptr<sd_bus_message, MessageUnref>;

class BusError {
 public:
  BusError() = default;
  ~BusError() { sd_bus_error_free(&error_); }
  BusError(const BusError&) = delete;
  BusError& operator=(const BusError&) = delete;
  sd_bus_error* get() { return &error_; }
  // Prefers the bus error's own message; otherwise the negative sd-bus result is turned into errno
  // text, so a result of -EACCES gives the text for EACCES.
  std::string Cause(int result) const {
    if (error_.message != nullptr && *error_.message != '\0') return error_.message;
    return ErrnoText(-result);
  }

 private:
  sd_bus_error error_ = SD_BUS_ERROR_NULL;
};

// On failure `out` is left as it was and only `cause` is set.
bool OpenSystemBus(Bus& out, std::string& cause) {
  sd_bus* bus = nullptr;
  int result = sd_bus_open_system(&bus);
  if (result < 0) {
    cause = ErrnoText(-result);
    return false;
  }
  // Bus calls keep the bus's default time-out: a NetworkManager that never
  // answers must not hold the operation.
  out.reset(bus);
  return true;
}

// Properties.Get of one device property; the answer is left at its variant.
bool GetDeviceProperty(sd_bus* bus, const std::string& path, const char* name, Message& reply, std::string& cause) {
  BusError error;
  sd_bus_message* answer = nullptr;
  // On success the reply is positioned before the variant, so the caller must still enter it, as
  // EnterVariantOf does.
  int result = sd_bus_call_method(bus, kNetworkManagerName.data(), path.c_str(), kPropertiesInterface, "Get",
                                  error.get(), &answer, "ss", kDeviceInterface.data(), name);
  if (result < 0) {
    cause = error.Cause(result);
    return false;
  }
  reply.reset(answer);
  return true;
}

// True when the variant holds `type`; then it is entered.
bool EnterVariantOf(sd_bus_message* reply, const char* type) {
  char kind = 0;
  const char* contents = nullptr;
  // Peeking does not consume anything, so a mismatch, such as a "u" variant asked for as "s",
  // returns false with the reply left in place.
  if (sd_bus_message_peek_type(reply, &kind, &contents) <= 0 || kind != SD_BUS_TYPE_VARIANT || contents == nullptr ||
      std::strcmp(contents, type) != 0) {
    return false;
  }
  return sd_bus_message_enter_container(reply, SD_BUS_TYPE_VARIANT, type) > 0;
}

bool ReadStringProperty(sd_bus* bus, const std::string& path, const char* name, std::string& value,
                        std::string& cause) {
  Message reply;
  if (!GetDeviceProperty(bus, path, name, reply, cause)) return false;
  const char* text = nullptr;
  if (!EnterVariantOf(reply.get(), "s") || sd_bus_message_read_basic(reply.get(), 's', &text) <= 0) {
    cause = std::string("property ") + name + " is not a string";
    return false;
  }
  value = text;
  return true;
}

bool ReadDevicePaths(sd_bus* bus, std::vector<std::string>& paths, std::string& cause) {
  BusError error;
  sd_bus_message* answer = nullptr;
  int result = sd_bus_call_method(bus, kNetworkManagerName.data(), kNetworkManagerPath.data(),
                                  kNetworkManagerInterface.data(), "GetDevices", error.get(), &answer, "");
  if (result < 0) {
    cause = error.Cause(result);
    return false;
  }
  Message reply(answer);
  // The answer is an array of object paths; each read returns a positive value per element and 0
  // at the array's end.
  if (sd_bus_message_enter_container(reply.get(), SD_BUS_TYPE_ARRAY, "o") <= 0) {
    cause = "the answer is not a list of object paths";
    return false;
  }
  const char* path = nullptr;
  while ((result = sd_bus_message_read_basic(reply.get(), SD_BUS_TYPE_OBJECT_PATH, &path)) > 0) paths.emplace_back(path);
  // A negative read keeps the paths already appended in `paths` but still reports failure, so
  // GetDevices then returns no devices.
  if (result < 0) {
    cause = ErrnoText(-result);
    return false;
  }
  return true;
}

}  // namespace

std::vector<networkDeviceStruct> GetDevices() {
  log::Info(kGettingDevices);
  std::vector<networkDeviceStruct> devices;
  Bus bus;
  std::string cause;
  if (!OpenSystemBus(bus, cause)) {
    log::Error(std::string(kErrorSystemBus) + cause);
    return devices;
  }
  std::vector<std::string> paths;
  if (!ReadDevicePaths(bus.get(), paths, cause)) {
    log::Error(std::string(kErrorAllDevices) + cause);
    return devices;
  }
  // Each device costs its own bus call. A failed call is logged and skipped; a type that is not an
  // unsigned 32-bit value is skipped silently.
  for (const auto& path : paths) {
    Message reply;
    if (!GetDeviceProperty(bus.get(), path, "DeviceType", reply, cause)) {
      log::Error(std::string(kErrorDevices) + cause);
      continue;
    }
    uint32_t type = 0;
    if (!EnterVariantOf(reply.get(), "u") || sd_bus_message_read_basic(reply.get(), 'u', &type) <= 0) continue;
    // A device whose path is not a valid object path is still listed with its type, but with an
    // empty path.
    devices.push_back({sd_bus_object_path_is_valid(path.c_str()) ? path : std::string(), type});
  }
  return devices;
}

std::string GetInterfaceName(bool wifi) {
  const uint32_t wanted = wifi ? kDeviceTypeWifi : kDeviceTypeEthernet;
  std::string result;
  // The bus stays closed until the first matching device. If it cannot be opened, the name found
  // so far is returned.
  Bus bus;
  for (const auto& device : GetDevices()) {
    if (device.DeviceType != wanted || device.DevicePath.empty() ||
        !sd_bus_object_path_is_valid(device.DevicePath.c_str())) {
      continue;
    }
    std::string cause;
    if (!bus && !OpenSystemBus(bus, cause)) return result;
    std::string name;
    if (!ReadStringProperty(bus.get(), device.DevicePath, "Interface", name, cause)) {
      log::Error(std::string(kErrorDevices) + cause);
      continue;
    }
    // Strips surrounding double quotes, so "\"eth0\"" becomes eth0. An empty name, or one of
    // quotes only, gives an empty string.
    size_t first = name.find_first_not_of('"');
    size_t last = name.find_last_not_of('"');
    // Each matching device overwrites the result, so the last readable one wins. The name is set
    // before the HwAddress read, so a failed MAC read still keeps it.
    result = first == std::string::npos ? std::string() : name.substr(first, last - first + 1);
    std::string mac;
    if (!ReadStringProperty(bus.get(), device.DevicePath, "HwAddress", mac, cause)) {
      log::Error(std::string(kErrorMacAddress) + cause);
      continue;
    }
    log::Info(std::string(kInterfaceMacAddress) + "\"" + mac + "\"");
  }
  return result;
}

}  // namespace palvine
