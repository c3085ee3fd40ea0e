#include "common/utilities/data_folder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "common/logger/log.h"
#include "common/utilities/errors.h"
#include "common/utilities/file_io.h"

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
  int found = ::stat(folder.c_str(), &info);
  if (found == 0 && S_ISDIR(info.st_mode)) {
    // Someone else's folder could hold a key or store planted for us to use.
    if (info.st_uid != ::geteuid()) {
      log::Error(std::string(kCannotCreateDataFolder) + "mkdir " + folder + ": " + std::string(kOwnedByAnotherUser));
      std::_Exit(1);
    }
    if ((info.st_mode & 077) != 0) {
      if (::chmod(folder.c_str(), 0700) != 0) {
        log::Error(std::string(kCannotCreateDataFolder) + SystemErrorText("chmod", folder, errno));
        std::_Exit(1);
      }
      log::Warn(std::string(kDataFolderRestricted) + folder);
    }
  }
  if (found != 0 && errno == ENOENT) {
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
