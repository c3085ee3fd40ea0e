#pragma once
// Helpers shared by the engine tests: real folders and files, no mocks.

#include <string>
#include <string_view>
#include <vector>

namespace palvine::test {

// A fresh folder under $TMPDIR, removed with everything in it at scope end.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return path_; }
  std::string operator/(std::string_view name) const { return path_ + "/" + std::string(name); }

 private:
  std::string path_;
};

std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, std::string_view content, int mode = 0600);
bool FileExists(const std::string& path);
std::vector<std::string> SplitLines(std::string_view text);
void RemoveTree(const std::string& path);

// Redirects a descriptor (1 or 2) into a temporary file while alive.
class CaptureFd {
 public:
  explicit CaptureFd(int fd);
  ~CaptureFd();
  std::string Finish();  // restores the descriptor and returns what was written

 private:
  int fd_;
  int saved_ = -1;
  std::string file_;
  bool finished_ = false;
};

std::string SourceDir();
std::string BinaryDir();

}  // namespace palvine::test
