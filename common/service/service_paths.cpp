/*
 * Takes the folder from the environment setting when it is set and non-empty, otherwise the
 * default, and appends "/" and the name.
 */
#include "common/service/service_paths.h"

#include <cstdlib>

namespace palvine {

std::string ServiceFolder() {
  const char* folder = std::getenv(kServiceFolderVariable.data());
  if (folder != nullptr && *folder != '\0') return folder;
  return std::string(kDefaultServiceFolder);
}

std::string ServiceFile(std::string_view name) { return ServiceFolder() + "/" + std::string(name); }

}  // namespace palvine
