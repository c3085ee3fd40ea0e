/*
 * File and process plumbing shared by the tests. TempDir makes a unique directory under TMPDIR or
 * /tmp and deletes it recursively on destruction. ReadFile, WriteFile, FileExists and SplitLines
 * are small binary-safe wrappers. CaptureFd redirects a descriptor into a temporary file until
 * Finish restores it and returns what was written. The source and build directory paths come from
 * compile-time macros.
 */
#include "tests/support/test_support.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace palvine::test {

TempDir::TempDir() {
  const char* base = std::getenv("TMPDIR");
  // An unset or empty TMPDIR falls back to /tmp.
  std::string pattern = std::string(base && *base ? base : "/tmp") + "/palvine-test-XXXXXX";
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TempDir::~TempDir() { RemoveTree(path_); }

void RemoveTree(const std::string& path) {
  struct stat info {};
  // lstat does not follow symlinks, so a link is unlinked rather than its target being removed.
  if (lstat(path.c_str(), &info) != 0) return;
  if (S_ISDIR(info.st_mode)) {
    // The permissions are reset first, so a directory a test made unreadable or unwritable can
    // still be emptied and removed.
    chmod(path.c_str(), 0700);
    if (DIR* dir = opendir(path.c_str())) {
      while (dirent* entry = readdir(dir)) {
        std::string name = entry->d_name;
        if (name == "." || name == "..") continue;
        RemoveTree(path + "/" + name);
      }
      closedir(dir);
    }
    rmdir(path.c_str());
  } else {
    unlink(path.c_str());
  }
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  // A missing or unreadable file gives an empty string.
  text << in.rdbuf();
  return text.str();
}

void WriteFile(const std::string& path, std::string_view content, int mode) {
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
  if (fd < 0) throw std::runtime_error("cannot write " + path);
  size_t done = 0;
  while (done < content.size()) {
    ssize_t n = write(fd, content.data() + done, content.size() - done);
    // A failed or zero-length write ends the loop; the file keeps whatever was written up to then.
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  // fchmod sets the exact mode, because open's mode is reduced by the umask and ignored for a file
  // that already exists.
  fchmod(fd, static_cast<mode_t>(mode));
  close(fd);
}

bool FileExists(const std::string& path) {
  struct stat info {};
  return lstat(path.c_str(), &info) == 0;
}

std::vector<std::string> SplitLines(std::string_view text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    lines.emplace_back(text.substr(start, end - start));
    // A trailing newline adds no empty last line: "a\n\nb\n" gives "a", "", "b".
    start = end + 1;
  }
  return lines;
}

CaptureFd::CaptureFd(int fd) : fd_(fd) {
  char name[] = "/tmp/palvine-capture-XXXXXX";
  int temp = mkstemp(name);
  if (temp < 0) throw std::runtime_error("mkstemp failed");
  file_ = name;
  // stdio buffers are flushed before the switch, so earlier output does not end up in the capture.
  fflush(nullptr);
  saved_ = dup(fd_);
  dup2(temp, fd_);
  close(temp);
}

CaptureFd::~CaptureFd() { Finish(); }

std::string CaptureFd::Finish() {
  // Only the first call restores the descriptor and returns the text; later calls return empty.
  if (finished_) return {};
  finished_ = true;
  fflush(nullptr);
  dup2(saved_, fd_);
  close(saved_);
  std::string text = ReadFile(file_);
  unlink(file_.c_str());
  return text;
}

std::string SourceDir() { return PALVINE_SOURCE_DIR; }
std::string BinaryDir() { return PALVINE_BINARY_DIR; }

}  // namespace palvine::test
