// A credential as the provisioning service lists it, for the scenarios of the
// end-to-end window tests.
#pragma once

#include <nlohmann/json.hpp>

#include <string>

namespace palvine::test {

inline nlohmann::json ServiceCredential(const std::string& device, const std::string& serial) {
  return {{"device_identifier", device},
          {"device_description", "Laptop " + device},
          {"valid_from", "2025-01-01T00:00:00Z"},
          {"valid_to", "2099-01-01T00:00:00Z"},
          {"revoked_by", nullptr},
          {"serial", serial},
          {"subject", "CN=" + device},
          {"subject_der", "MBIxEDAOBgNVBAMMB2JvYg=="},
          {"issuer", "CN=ca"},
          {"issuer_der", "MA0xCzAJBgNVBAMMAmNh"}};
}

}  // namespace palvine::test
