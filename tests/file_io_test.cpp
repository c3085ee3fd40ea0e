#include "common/utilities/file_io.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <climits>
#include <functional>
#include <string>
#include <vector>

#include "common/utilities/unique_fd.h"
#include "tests/support/test_support.h"

namespace palvine {
namespace {

using test::ReadFile;
using test::TempDir;

// Names in a folder other than "." and "..".
std::vector<std::string> Entries(const std::string& folder) {
  std::vector<std::string> names;
  DIR* dir = opendir(folder.c_str());
  if (dir == nullptr) return names;
  while (dirent* entry = readdir(dir)) {
    std::string name = entry->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  closedir(dir);
  return names;
}

struct ReadCase {
  const char* name;
  std::string content;
  bool folder = false;    // a folder stands at the path
  size_t stopAfter = 0;   // the sink stops once this many bytes came (0: never)
  ReadEnd end;
  size_t received;        // bytes the sink saw
};

void PrintTo(const ReadCase& c, std::ostream* out) { *out << c.name; }

class ReadLoop : public testing::TestWithParam<ReadCase> {};

TEST_P(ReadLoop, PassesEveryPieceUntilItsEnd) {
  const ReadCase& c = GetParam();
  TempDir dir;
  std::string path = dir / "file";
  if (c.folder) {
    ASSERT_EQ(mkdir(path.c_str(), 0700), 0);
  } else {
    test::WriteFile(path, c.content);
  }
  UniqueFd fd(open(path.c_str(), O_RDONLY | O_CLOEXEC));
  ASSERT_TRUE(fd);

  std::string seen;
  std::string error;
  int number = 0;
  ReadEnd end = ReadPieces(
      fd.get(), path,
      [&](std::string_view piece) {
        seen.append(piece);
        return c.stopAfter == 0 || seen.size() < c.stopAfter;
      },
      error, &number);
  EXPECT_EQ(end, c.end);
  EXPECT_EQ(seen.size(), c.received);
  EXPECT_TRUE(seen == c.content.substr(0, c.received));
  if (c.end == ReadEnd::Failed) {
    EXPECT_EQ(error, "read " + path + ": is a directory");
    EXPECT_EQ(number, EISDIR);
  } else {
    EXPECT_EQ(error, "");
  }

  // The whole-file readers give all of it or nothing.
  std::string text = "stale";
  lseek(fd.get(), 0, SEEK_SET);
  EXPECT_EQ(ReadAll(fd.get(), path, text, error), c.end != ReadEnd::Failed);
  EXPECT_TRUE(text == (c.end == ReadEnd::Failed ? "" : c.content)) << text.size() << " bytes";
}

// More than one read's worth.
const std::string kThreePieces(40000, 'x');

INSTANTIATE_TEST_SUITE_P(
    Cases, ReadLoop,
    testing::Values(ReadCase{"Empty", "", false, 0, ReadEnd::End, 0},
                    ReadCase{"Small", "port 1234\n", false, 0, ReadEnd::End, 10},
                    ReadCase{"LargerThanOnePiece", kThreePieces, false, 0, ReadEnd::End, 40000},
                    ReadCase{"ASinkThatStops", "port 1234\n", false, 1, ReadEnd::Stopped, 10},
                    ReadCase{"AFolder", "", true, 0, ReadEnd::Failed, 0}),
    [](const testing::TestParamInfo<ReadCase>& info) { return std::string(info.param.name); });

TEST(ReadSystemFile, FollowsALinkThatTheDataFolderReaderRefuses) {
  TempDir dir;
  test::WriteFile(dir / "os-release", "NAME=Test\n");
  ASSERT_EQ(symlink((dir / "os-release").c_str(), (dir / "link").c_str()), 0);
  std::string text, error;
  EXPECT_TRUE(ReadSystemFile(dir / "link", text, error)) << error;
  EXPECT_EQ(text, "NAME=Test\n");

  SecureBytes bytes;
  int number = 0;
  EXPECT_FALSE(ReadWholeFile(dir / "link", bytes, error, &number));
  EXPECT_EQ(number, ELOOP);

  EXPECT_FALSE(ReadSystemFile(dir / "missing", text, error));
  EXPECT_EQ(error, "open " + (dir / "missing") + ": no such file or directory");
  EXPECT_EQ(text, "");
}

struct WriteCase {
  const char* name;
  std::function<void(const std::string& path)> before;  // what stands at the path
  ReplaceMode mode;
  bool written;
  std::string error;  // the text after the path; empty when written
  int number = 0;
};

void PrintTo(const WriteCase& c, std::ostream* out) { *out << c.name; }

class AtomicWrite : public testing::TestWithParam<WriteCase> {};

TEST_P(AtomicWrite, ReplacesWholeOrLeavesThePathAsItWas) {
  const WriteCase& c = GetParam();
  TempDir dir;
  std::string path = dir / "store";
  c.before(path);
  std::string error;
  int number = 0;
  EXPECT_EQ(WriteFileAtomically(path, ToSecureBytes("new"), 0600, error, c.mode, &number), c.written);
  if (c.written) {
    EXPECT_EQ(ReadFile(path), "new");
    struct stat info {};
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
  } else {
    EXPECT_EQ(error, "rename " + path + ": " + c.error);
    EXPECT_EQ(number, c.number);
    if (c.number == EEXIST) {
      EXPECT_EQ(ReadFile(path), "old");
    }
  }
  // No temporary file is left beside it.
  EXPECT_EQ(Entries(dir.path()), std::vector<std::string>{"store"});
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AtomicWrite,
    testing::Values(
        WriteCase{"New", [](const std::string&) {}, ReplaceMode::Replace, true, ""},
        WriteCase{"ReplacesAnOpenFile", [](const std::string& path) { test::WriteFile(path, "old", 0644); },
                  ReplaceMode::Replace, true, ""},
        WriteCase{"NewWithoutReplacing", [](const std::string&) {}, ReplaceMode::NoReplace, true, ""},
        WriteCase{"AnExistingFileWins", [](const std::string& path) { test::WriteFile(path, "old"); },
                  ReplaceMode::NoReplace, false, "file exists", EEXIST},
        WriteCase{"AFolderInThePlace", [](const std::string& path) { mkdir(path.c_str(), 0700); },
                  ReplaceMode::Replace, false, "is a directory", EISDIR}),
    [](const testing::TestParamInfo<WriteCase>& info) { return std::string(info.param.name); });

// The temporary file beside a long name must fit the file system too.
TEST(AtomicWriteNames, EveryNameThatFitsIsWritten) {
  struct Case {
    size_t length;
    bool written;
  };
  for (const Case& c : {Case{1, true}, Case{NAME_MAX - 11, true}, Case{NAME_MAX - 10, true}, Case{NAME_MAX, true},
                        Case{NAME_MAX + 1, false}}) {
    SCOPED_TRACE(c.length);
    TempDir dir;
    std::string name(c.length, 'n');
    std::string error;
    int number = 0;
    EXPECT_EQ(WriteFileAtomically(dir / name, ToSecureBytes("new"), 0600, error, ReplaceMode::Replace, &number),
              c.written)
        << error;
    if (c.written) {
      EXPECT_EQ(ReadFile(dir / name), "new");
      EXPECT_EQ(Entries(dir.path()), std::vector<std::string>{name});
    } else {
      EXPECT_EQ(number, ENAMETOOLONG);
      EXPECT_TRUE(Entries(dir.path()).empty());
    }
  }
}

}  // namespace
}  // namespace palvine
