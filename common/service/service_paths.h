#pragma once
#include <string>
#include <string_view>

namespace palvine {

inline constexpr std::string_view kDefaultServiceFolder = "/usr/share/selvo-palvine";
inline constexpr std::string_view kServiceFolderVariable = "SELVO_PALVINE_SERVICE_DIR";

// Folder of the local network service's port file and log. The setting lets
// tests and the demo run a stand-in service; without it the system folder.
std::string ServiceFolder();
// ServiceFolder() + "/" + name.
std::string ServiceFile(std::string_view name);

}  // namespace palvine
