#include "common/logger/log_zip.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <memory>
#include <vector>

#include "common/utilities/file_io.h"
#include "common/utilities/unique_fd.h"

namespace palvine {
namespace {

struct ZipDiscard {
  void operator()(zip_t* archive) const { zip_discard(archive); }
};
using ZipArchive = std::unique_ptr<zip_t, ZipDiscard>;

// libzip writes nothing at all for an archive without entries; a reader
// expects at least the end-of-central-directory record.
constexpr char kEmptyZip[22] = {'P', 'K', 5, 6};

std::string_view BaseName(std::string_view path) {
  while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
  auto slash = path.rfind('/');
  return slash == std::string_view::npos || path.size() == 1 ? path : path.substr(slash + 1);
}

class Packer {
 public:
  explicit Packer(zip_t* archive) : archive_(archive) {}

  // Pre-order walk: the entry itself, then a folder's entries in lexical
  // order. Symbolic links are never followed.
  bool Walk(const std::string& path, const std::string& name, const struct stat& info) {
    bool wanted = IsArchivedLogName(BaseName(path));
    if (S_ISDIR(info.st_mode)) {
      if (wanted && !AddFolder(name + "/", info)) return false;
      std::vector<std::string> children;
      if (!List(path, children)) return false;
      for (const std::string& child : children) {
        std::string childPath = path + "/" + child;
        struct stat childInfo {};
        if (::lstat(childPath.c_str(), &childInfo) != 0) return false;
        if (!Walk(childPath, name + "/" + child, childInfo)) return false;
      }
      return true;
    }
    // Symbolic links, FIFOs, sockets and devices are never packed.
    if (!wanted || !S_ISREG(info.st_mode)) return true;
    return AddFile(path, name);
  }

 private:
  static bool List(const std::string& path, std::vector<std::string>& names) {
    UniqueFd fd(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW));
    if (!fd) return false;
    DIR* dir = ::fdopendir(fd.get());
    if (dir == nullptr) return false;
    fd.release();
    std::unique_ptr<DIR, int (*)(DIR*)> closer(dir, ::closedir);
    for (;;) {
      errno = 0;
      dirent* entry = ::readdir(dir);
      if (entry == nullptr) break;
      std::string_view child = entry->d_name;
      if (child != "." && child != "..") names.emplace_back(child);
    }
    if (errno != 0) return false;
    std::sort(names.begin(), names.end());
    return true;
  }

  bool AddFolder(const std::string& name, const struct stat& info) {
    zip_int64_t index = zip_dir_add(archive_, name.c_str(), ZIP_FL_ENC_GUESS);
    return index >= 0 && Describe(index, info);
  }

  bool AddFile(const std::string& path, const std::string& name) {
    // O_NONBLOCK: a FIFO put in place since the listing must not hang the send.
    UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
    if (!fd) return false;
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0) return false;
    if (!S_ISREG(info.st_mode)) return true;
    // Opened now, streamed at close: a file that cannot be opened ends the
    // walk here and the entries before it still make a whole archive, and no
    // log is ever held in memory whole.
    FILE* file = ::fdopen(fd.get(), "rb");
    if (file == nullptr) return false;
    fd.release();
    zip_source_t* source = zip_source_filep(archive_, file, 0, -1);
    if (source == nullptr) {
      std::fclose(file);
      return false;
    }
    zip_int64_t index = zip_file_add(archive_, name.c_str(), source, ZIP_FL_ENC_GUESS);
    if (index < 0) {
      zip_source_free(source);
      return false;
    }
    return zip_set_file_compression(archive_, static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE, 0) == 0 &&
           Describe(index, info);
  }

  bool Describe(zip_int64_t index, const struct stat& info) {
    auto entry = static_cast<zip_uint64_t>(index);
    zip_uint32_t attributes = (static_cast<zip_uint32_t>(info.st_mode) & 0xFFFFu) << 16;
    return zip_file_set_mtime(archive_, entry, info.st_mtime, 0) == 0 &&
           zip_file_set_external_attributes(archive_, entry, 0, ZIP_OPSYS_UNIX, attributes) == 0;
  }

  zip_t* archive_;
};

// Makes the finished temporary file owner-only, then puts it in the
// archive's place for good.
bool Commit(const std::string& temp, const std::string& archivePath, bool empty) {
  UniqueFd fd(OpenNoFollow(temp, O_WRONLY));
  if (!fd || ::fchmod(fd.get(), 0600) != 0) return false;
  if (empty && (::ftruncate(fd.get(), 0) != 0 || !WriteAll(fd.get(), kEmptyZip, sizeof kEmptyZip))) return false;
  std::string error;
  return CommitFile(fd.get(), temp, archivePath, error);
}

}  // namespace

bool IsArchivedLogName(std::string_view baseName) {
  auto holds = [baseName](std::string_view part) { return baseName.find(part) != std::string_view::npos; };
  return std::any_of(std::begin(kLogNameMarkers), std::end(kLogNameMarkers), holds) &&
         std::none_of(std::begin(kSecretNameParts), std::end(kSecretNameParts), holds);
}

bool PackLogFolder(const std::string& folder, const std::string& archivePath) {
  // libzip writes the archive straight into this file (through a temporary
  // file of its own beside it), reading each log as it goes.
  std::string temp = archivePath + ".XXXXXX";
  {
    UniqueFd created(::mkostemp(temp.data(), O_CLOEXEC));  // 0600, never an existing file
    if (!created) {
      ::unlink(archivePath.c_str());
      return false;
    }
  }
  auto fail = [&] {
    ::unlink(temp.c_str());
    // Never leave an earlier archive in place as if it were this send's.
    ::unlink(archivePath.c_str());
    return false;
  };
  int error = 0;
  ZipArchive archive(zip_open(temp.c_str(), ZIP_TRUNCATE, &error));
  if (!archive) return fail();

  Packer packer(archive.get());
  struct stat info {};
  bool walked = ::lstat(folder.c_str(), &info) == 0 && packer.Walk(folder, std::string(BaseName(folder)), info);
  bool empty = zip_get_num_entries(archive.get(), 0) == 0;
  if (empty) {
    // libzip would remove the file; an empty archive is written by hand.
    archive.reset();
  } else {
    // Finished also after a failed walk, with the entries added so far.
    if (zip_close(archive.get()) != 0) return fail();
    archive.release();
  }
  if (!Commit(temp, archivePath, empty)) return fail();
  return walked;
}

}  // namespace palvine
