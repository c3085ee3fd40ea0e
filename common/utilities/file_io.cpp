/*
 * Opens, reads and writes the engine's files. ReadWholeFile and ReadOwnPrivateFile open through
 * OpenNoFollow and read through ReadPieces, whose wiped buffer feeds a sink that ReadAll uses to
 * gather the file. Reads of secrets add IsOwnPrivateFile, checked on the opened descriptor.
 * Durable writes go through WriteFileAtomically, which fills a temporary beside the target and
 * hands it to CommitFile for sync and rename. Failures return false or -1 with a "<operation>
 * <path>: <cause>" text and, where asked, the errno.
 */
#include "common/utilities/file_io.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>

#include "common/utilities/errors.h"
#include "common/utilities/unique_fd.h"

namespace palvine {
namespace {

// "a/b/c" gives "a/b", "/x" gives "/", a bare "x" gives ".".
std::string FolderOf(const std::string& path) {
  auto slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

constexpr std::string_view kTempSuffix = ".tmp-XXXXXX";

// The temporary name beside `path`: its own name with kTempSuffix, the name
// cut short where that would pass NAME_MAX, so that every name that fits can
// be written.
std::string TempNameFor(const std::string& path) {
  size_t nameStart = path.rfind('/') + 1;  // npos + 1 == 0
  // On Linux NAME_MAX is 255 and the suffix takes 11, so a 250-character name keeps its first 244
  // characters and the new name is exactly 255.
  size_t room = NAME_MAX - kTempSuffix.size();
  size_t nameLength = std::min(path.size() - nameStart, room);
  return path.substr(0, nameStart + nameLength) + std::string(kTempSuffix);
}

}  // namespace

int OpenNoFollow(const std::string& path, int flags, int mode) {
  int fd;
  do {
    // O_NOFOLLOW fails the open with ELOOP when the last component is a symbolic link; only EINTR
    // repeats the call.
    fd = ::open(path.c_str(), flags | O_CLOEXEC | O_NOFOLLOW, static_cast<mode_t>(mode));
  } while (fd < 0 && errno == EINTR);
  return fd;
}

int OpenRegularFile(const std::string& path, int flags, int mode, std::string& cause) {
  // O_NONBLOCK keeps a FIFO at this name from blocking the open; for a regular file it does not
  // change later reads or writes.
  UniqueFd fd(OpenNoFollow(path, flags | O_NONBLOCK, mode));
  if (!fd) {
    cause = SystemErrorText("open", path, errno);
    return -1;
  }
  // The type is checked on the descriptor, not the name, so it describes the very file that was
  // opened.
  struct stat info {};
  if (::fstat(fd.get(), &info) != 0) {
    cause = SystemErrorText("open", path, errno);
    return -1;
  }
  if (!S_ISREG(info.st_mode)) {
    cause = "open " + path + ": " + std::string(kNotRegularFile);
    return -1;
  }
  // Ownership passes to the caller only here; on the earlier returns the descriptor stays with
  // `fd`.
  return fd.release();
}

bool IsOwnPrivateFile(int fd, const std::string& path, std::string& cause) {
  struct stat info {};
  if (::fstat(fd, &info) != 0) {
    cause = SystemErrorText("open", path, errno);
    return false;
  }
  if (!S_ISREG(info.st_mode)) {
    cause = "open " + path + ": " + std::string(kNotRegularFile);
    return false;
  }
  if (info.st_uid != ::geteuid()) {
    cause = "open " + path + ": " + std::string(kOwnedByAnotherUser);
    return false;
  }
  if ((info.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
    cause = "open " + path + ": " + std::string(kWritableByOthers);
    return false;
  }
  return true;
}

bool WriteAll(int fd, const void* data, size_t size) {
  const char* cursor = static_cast<const char*>(data);
  while (size > 0) {
    ssize_t n = ::write(fd, cursor, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    cursor += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

ReadEnd ReadPieces(int fd, const std::string& path, const std::function<bool(std::string_view)>& sink,
                   std::string& error, int* errorNumber) {
  // 16 KiB per read; the buffer is cleansed however the loop ends, since it may hold secret bytes.
  char buffer[16384];
  ReadEnd end = ReadEnd::End;
  for (;;) {
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      // Only Failed sets `error` and `errorNumber`; Stopped leaves both untouched.
      if (errorNumber) *errorNumber = errno;
      error = SystemErrorText("read", path, errno);
      end = ReadEnd::Failed;
      break;
    }
    if (n == 0) break;
    if (!sink(std::string_view(buffer, static_cast<size_t>(n)))) {
      end = ReadEnd::Stopped;
      break;
    }
  }
  OPENSSL_cleanse(buffer, sizeof buffer);
  return end;
}

bool ReadAll(int fd, const std::string& path, SecureBytes& out, std::string& error, int* errorNumber) {
  Erase(out);
  struct stat info {};
  // Reserving the reported size lets the reads append without repeated growth; if fstat fails or
  // reports 0, the vector grows as needed.
  if (::fstat(fd, &info) == 0 && info.st_size > 0) out.reserve(static_cast<size_t>(info.st_size));
  auto append = [&out](std::string_view piece) {
    out.insert(out.end(), piece.begin(), piece.end());
    return true;
  };
  // This sink never asks to stop, so only End or Failed come back; a failed read leaves nothing
  // partial in `out`.
  if (ReadPieces(fd, path, append, error, errorNumber) == ReadEnd::End) return true;
  Erase(out);
  return false;
}

bool ReadAll(int fd, const std::string& path, std::string& out, std::string& error) {
  out.clear();
  auto append = [&out](std::string_view piece) {
    out.append(piece);
    return true;
  };
  if (ReadPieces(fd, path, append, error) == ReadEnd::End) return true;
  out.clear();
  return false;
}

bool ReadSystemFile(const std::string& path, std::string& out, std::string& error) {
  out.clear();
  // A plain open that follows symbolic links, since system identity files may be links.
  UniqueFd file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (!file) {
    error = SystemErrorText("open", path, errno);
    return false;
  }
  return ReadAll(file.get(), path, out, error);
}

namespace {

bool ReadFileAs(const std::string& path, SecureBytes& out, std::string& error, int* errorNumber, bool ownPrivate) {
  Erase(out);
  // O_NONBLOCK: a FIFO in the file's place must not hang the reader.
  UniqueFd file(OpenNoFollow(path, O_RDONLY | O_NONBLOCK));
  if (file.get() < 0) {
    if (errorNumber) *errorNumber = errno;
    error = SystemErrorText("open", path, errno);
    return false;
  }
  // The check runs on the opened descriptor; its failure reports EPERM, as no system call failed.
  if (ownPrivate && !IsOwnPrivateFile(file.get(), path, error)) {
    if (errorNumber) *errorNumber = EPERM;
    return false;
  }
  return ReadAll(file.get(), path, out, error, errorNumber);
}

}  // namespace

bool ReadWholeFile(const std::string& path, SecureBytes& out, std::string& error, int* errorNumber) {
  return ReadFileAs(path, out, error, errorNumber, false);
}

bool ReadOwnPrivateFile(const std::string& path, SecureBytes& out, std::string& error, int* errorNumber) {
  return ReadFileAs(path, out, error, errorNumber, true);
}

bool CommitFile(int fd, const std::string& temp, const std::string& path, std::string& error, ReplaceMode replace,
                int* errorNumber) {
  // Each failure removes the temporary, so a failed commit leaves `path` as it was.
  auto fail = [&](const char* operation, const std::string& name, int number) {
    ::unlink(temp.c_str());
    if (errorNumber) *errorNumber = number;
    error = SystemErrorText(operation, name, number);
    return false;
  };
  // Syncing before the rename keeps a crash from leaving `path` naming a file whose data never
  // reached the disk.
  if (::fsync(fd) != 0) return fail("sync", temp, errno);
  // RENAME_NOREPLACE makes the kernel fail with EEXIST when `path` exists, in one step with no gap
  // between check and rename.
  int renamed = replace == ReplaceMode::NoReplace
                    ? ::renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, path.c_str(), RENAME_NOREPLACE)
                    : ::rename(temp.c_str(), path.c_str());
  if (renamed != 0) return fail("rename", path, errno);
  // Make the rename itself durable.
  UniqueFd folder(::open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  // A folder that cannot be opened or synced does not fail the call; the rename has already
  // happened.
  if (folder.get() >= 0) ::fsync(folder.get());
  return true;
}

bool WriteFileAtomically(const std::string& path, const uint8_t* data, size_t size, int mode, std::string& error,
                         ReplaceMode replace, int* errorNumber) {
  auto fail = [&](const char* operation, const std::string& name, int number) {
    ::unlink(name.c_str());
    if (errorNumber) *errorNumber = number;
    error = SystemErrorText(operation, name, number);
    return false;
  };
  std::string temp = TempNameFor(path);
  // mkostemp replaces the XXXXXX in `temp` in place with a unique name and creates the file for
  // its owner only.
  int raw = ::mkostemp(temp.data(), O_CLOEXEC);
  if (raw < 0) {
    int number = errno;
    if (errorNumber) *errorNumber = number;
    error = SystemErrorText("open", temp, number);
    return false;
  }
  UniqueFd file(raw);
  // fchmod then sets the requested mode exactly, unaffected by the umask.
  if (::fchmod(file.get(), static_cast<mode_t>(mode)) != 0) return fail("chmod", temp, errno);
  if (!WriteAll(file.get(), data, size)) return fail("write", temp, errno);
  return CommitFile(file.get(), temp, path, error, replace, errorNumber);
}

bool MakeFolders(const std::string& path, int mode, std::string& error) {
  if (path.empty()) return true;
  struct stat info {};
  // stat follows links, so a link to a folder counts as the folder; any other file at the name
  // fails with ENOTDIR.
  if (::stat(path.c_str(), &info) == 0) {
    if (S_ISDIR(info.st_mode)) return true;
    error = SystemErrorText("mkdir", path, ENOTDIR);
    return false;
  }
  std::string parent = FolderOf(path);
  // Parents come first: for "a/b/c" the calls make "a", then "a/b", then "a/b/c"; "." and "/" are
  // their own parents, which ends the recursion.
  if (parent != path && !MakeFolders(parent, mode, error)) return false;
  // EEXIST is accepted because another process may create the folder between the stat and the
  // mkdir.
  if (::mkdir(path.c_str(), static_cast<mode_t>(mode)) != 0 && errno != EEXIST) {
    error = SystemErrorText("mkdir", path, errno);
    return false;
  }
  return true;
}

}  // namespace palvine
