/*
 * Finds the per-user data folder under $HOME, creating it owner-only when it does not exist, and
 * builds paths inside it; a missing home or a failed creation ends the process at once without
 * running exit handlers.
 */
#include "common/data/data_folder.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>

#include "common/logger/log.h"
#include "common/utilities/errors.h"

namespace palvine {

std::string HomeFolder() {
  const char* home = std::getenv("HOME");
  return home ? std::string(home) : std::string();
}

std::string GetUserDataFolder(std::string_view name) {
  std::string home = HomeFolder();
  if (home.empty()) {
    log::Error(std::string(kNoHomeFolder) + "$HOME is not defined");
    std::_Exit(1);
  }
  std::string folder = home + "/" + std::string(kDataFolderName);
  struct stat info {};
  // Only a missing folder is created; any other stat failure, or an existing non-folder of that
  // name, falls through and the path is returned unchecked.
  if (::stat(folder.c_str(), &info) != 0 && errno == ENOENT) {
    int result;
    do {
      // Owner-only: the folder holds keys, certificates and the store.
      result = ::mkdir(folder.c_str(), 0700);
    } while (result != 0 && errno == EINTR);
    if (result != 0 && errno != EEXIST) {
      log::Error(std::string(kCannotCreateDataFolder) + SystemErrorText("mkdir", folder, errno));
      std::_Exit(1);
    }
  }
  if (name.empty()) return folder;
  return folder + "/" + std::string(name);
}

}  // namespace palvine
