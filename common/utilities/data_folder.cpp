#include "common/utilities/data_folder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <ctime>

#include "common/logger/log.h"
#include "common/utilities/errors.h"
#include "common/utilities/file_io.h"
#include "common/utilities/unique_fd.h"

namespace palvine {

std::string HomeFolder() {
  const char* home = std::getenv("HOME");
  return home ? std::string(home) : std::string();
}

FolderState SecureExistingFolder(const std::string& folder) {
  struct stat info {};
  if (::stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return FolderState::kMissing;
  // Someone else's folder could hold a key or store planted for us to use.
  if (info.st_uid != ::geteuid()) {
    log::Error(std::string(kCannotCreateDataFolder) + "mkdir " + folder + ": " + std::string(kOwnedByAnotherUser));
    std::_Exit(1);
  }
  if ((info.st_mode & 077) == 0) return FolderState::kPrivate;
  if (::chmod(folder.c_str(), 0700) != 0) {
    log::Error(std::string(kCannotCreateDataFolder) + SystemErrorText("chmod", folder, errno));
    std::_Exit(1);
  }
  return FolderState::kMadePrivate;
}

std::string FolderOfPath(const std::string& path) {
  auto slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string GetUserDataFolder(std::string_view name) {
  std::string home = HomeFolder();
  if (home.empty()) {
    log::Error(std::string(kNoHomeFolder) + "$HOME is not defined");
    std::_Exit(1);
  }
  std::string folder = home + "/" + std::string(kDataFolderName);
  if (SecureExistingFolder(folder) == FolderState::kMadePrivate) log::Warn(std::string(kDataFolderRestricted) + folder);
  struct stat info {};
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

std::string SetAsideUntrustedFile(const std::string& path) {
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0) return {};
  // An own link, FIFO or folder in the file's place is refused by the open
  // as before; only what others could have made or can change is moved.
  bool untrusted = info.st_uid != ::geteuid() || (S_ISREG(info.st_mode) && (info.st_mode & (S_IWGRP | S_IWOTH)) != 0);
  if (!untrusted) return {};
  // Renamed, not removed: a descriptor another user holds keeps pointing at
  // this old file, never at the one made next.
  std::string aside = path + std::string(kUntrustedSuffix) + std::to_string(std::time(nullptr));
  if (::rename(path.c_str(), aside.c_str()) != 0) return {};
  return aside;
}

int OpenOwnDataFile(const std::string& path, int flags, int mode, std::string& cause, std::string* setAside) {
  std::string aside = SetAsideUntrustedFile(path);
  if (!aside.empty()) {
    if (setAside != nullptr) {
      *setAside = aside;
    } else {
      log::Warn(std::string(kUntrustedSetAside) + aside);
    }
  }
  UniqueFd fd(OpenRegularFile(path, flags, mode, cause));
  if (!fd) return -1;
  if (!IsOwnPrivateFile(fd.get(), path, cause)) return -1;
  return fd.release();
}

}  // namespace palvine
