/*
 * Checks the process logger through its public entry points: lines written before Lib_LogInit, the
 * file it opens under a given folder, rotation, setting aside a log others could write, escaping
 * of outside text, and where lines go after Lib_LogClose. The logger's state is process-wide, so
 * each test that writes to the file opens and closes the log itself, and the first test relies on
 * running before any other has opened it. Death tests use the threadsafe style, so the exit with
 * status one happens in a re-executed child while the parent inspects the folder afterwards.
 */
#include "common/logger/log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <regex>
#include <thread>

#include "common/utilities/data_folder.h"
#include "lib/palvine.h"
#include "tests/support/test_support.h"

namespace palvine::log {
namespace {

using test::CaptureFd;
using test::FileExists;
using test::ReadFile;
using test::SplitLines;
using test::TempDir;
using test::WriteFile;

// Shape of every line once the log file is open: date, time with microseconds, the caller's source
// file base name and line, then one of three level tags. The file name may not hold spaces or
// colons, so the pattern cannot stretch the name into the message.
const std::regex kLinePattern(R"(^\d{4}/\d{2}/\d{2} \d{2}:\d{2}:\d{2}\.\d{6} [^ :]+:\d+: \[(INFO|WARN|ERRO)\]:.*$)");

// Runs first: nothing has opened the log in this process yet.
TEST(Log, BeforeInitLinesGoToStandardErrorWithThePlainPrefix) {
  // Whatever is written to standard error is collected until Finish, so the whole line can be
  // compared.
  CaptureFd err(STDERR_FILENO);
  Warn("early");
  std::string text = err.Finish();
  // Before init the line has whole seconds only, no file and line, the plain tag, and exactly one
  // trailing newline.
  EXPECT_TRUE(std::regex_match(text, std::regex(R"(\d{4}/\d{2}/\d{2} \d{2}:\d{2}:\d{2} \[WARN\]:early\n)"))) << text;
}

TEST(Log, WritesBannersAndLinesInTheFileFormat) {
  TempDir dir;
  // The file becomes ui.log inside the given folder: the program name plus ".log".
  ASSERT_TRUE(Lib_LogInit("ui", dir.path().c_str()));
  Info("plain message");
  Lib_LogClose();

  std::string path = dir / "ui.log";
  struct stat info {};
  ASSERT_EQ(stat(path.c_str(), &info), 0);
  // The log is created readable and writable by its owner alone.
  EXPECT_EQ(info.st_mode & 0777, 0600u);

  auto lines = SplitLines(ReadFile(path));
  // Two opening lines, the message, and two closing lines, so init and close each write a pair.
  ASSERT_EQ(lines.size(), 5u);
  for (const auto& line : lines) EXPECT_TRUE(std::regex_match(line, kLinePattern)) << line;
  // Banners carry the logger's own source file, while the message carries the caller's, so Info
  // records its call site.
  EXPECT_NE(lines[0].find(" log.cpp:"), std::string::npos);
  EXPECT_NE(lines[0].find("[INFO]:" + std::string(kStartBanner)), std::string::npos);
  EXPECT_NE(lines[1].find("[INFO]:" + std::string(kInitializing) + "ui"), std::string::npos);
  EXPECT_NE(lines[2].find(" log_test.cpp:"), std::string::npos);
  EXPECT_TRUE(lines[2].ends_with("[INFO]:plain message"));
  EXPECT_TRUE(lines[3].ends_with("[INFO]:" + std::string(kClosing) + "ui"));
  EXPECT_TRUE(lines[4].ends_with("[INFO]:" + std::string(kStopBanner)));
}

// Levels 0 and 1 map to INFO and WARN; 2, anything larger, and negative levels all become ERRO.
TEST(Log, ApplicationLevelsMapOntoThreeNames) {
  struct Case {
    int64_t level;
    const char* tag;
  } cases[] = {{0, "[INFO]"}, {1, "[WARN]"}, {2, "[ERRO]"}, {3, "[ERRO]"}, {-1, "[ERRO]"}};
  TempDir dir;
  Lib_LogInit("ui", dir.path().c_str());
  // The line argument is offset by the level so each case's text is distinct, e.g. level -1 gives
  // "[ERRO]:mainwindow.cpp:41:text"; Lib_Log puts file and line inside the message after the tag.
  for (const auto& c : cases) Lib_Log("mainwindow.cpp", 42 + c.level, "text", c.level);
  Lib_LogClose();
  auto content = ReadFile(dir / "ui.log");
  for (const auto& c : cases) {
    std::string expected = std::string(c.tag) + ":mainwindow.cpp:" + std::to_string(42 + c.level) + ":text\n";
    EXPECT_NE(content.find(expected), std::string::npos) << expected;
  }
}

TEST(Log, TrailingNewlineIsNotDoubledAndEmbeddedNewlinesKeepOnePrefix) {
  TempDir dir;
  Lib_LogInit("ui", dir.path().c_str());
  Info("ends with newline\n");
  Info("first\nsecond");
  Lib_LogClose();
  auto content = ReadFile(dir / "ui.log");
  // The message's own newline ends its line and the next character is the first digit of the next
  // line's year, so no blank line was added.
  EXPECT_NE(content.find("[INFO]:ends with newline\n2"), std::string::npos);
  // The inner newline is written as is, and "second" gets no prefix of its own.
  EXPECT_NE(content.find("[INFO]:first\nsecond\n"), std::string::npos);
}

TEST(Log, RotatesOnlyAboveOneMebibyte) {
  struct Case {
    long long size;
    bool rotates;
  } cases[] = {{kRotateAbove, false}, {kRotateAbove + 1, true}};
  for (const auto& c : cases) {
    TempDir dir;
    std::string path = dir / "ui.log";
    WriteFile(path, std::string(static_cast<size_t>(c.size), 'x'));
    WriteFile(path + ".old", "previous backup");
    Lib_LogInit("ui", dir.path().c_str());
    Lib_LogClose();
    std::string backup = ReadFile(path + ".old");
    if (c.rotates) {
      // After rotation the backup holds exactly the old file and the new log holds only this run's
      // banners.
      EXPECT_EQ(backup.size(), static_cast<size_t>(c.size));
      EXPECT_LT(ReadFile(path).size(), 1000u);
    } else {
      EXPECT_EQ(backup, "previous backup");
      // Without rotation init appends its banners to the existing content.
      EXPECT_GT(ReadFile(path).size(), static_cast<size_t>(c.size));
    }
  }
}

// Before the log is opened its folder is closed to others, and a log that
// others could write, or another user's, is set aside and started anew.
TEST(Log, ALogOthersCouldWriteIsSetAsideAfterTheFolderIsClosed) {
  // A log that only others can read is kept; one writable by the group or by all, or one owned by
  // another user, is moved aside and started anew.
  struct Case {
    const char* name;
    mode_t folderMode;
    mode_t logMode;
    bool otherOwner;
    bool setAside;
  } cases[] = {
      {"own, owner-only, private folder", 0700, 0600, false, false},
      {"own, readable by others, open folder", 0755, 0644, false, false},
      {"own, writable by the group", 0700, 0620, false, true},
      {"own, writable by all, folder open to all", 0777, 0666, false, true},
      {"another user's", 0777, 0600, true, true},
  };
  for (const auto& c : cases) {
    if (c.otherOwner && geteuid() != 0) continue;  // only root can give a file away
    TempDir dir;
    std::string path = dir / "ui.log";
    WriteFile(path, "earlier line\n");
    ASSERT_EQ(chmod(path.c_str(), c.logMode), 0) << c.name;
    if (c.otherOwner) {
      ASSERT_EQ(chown(path.c_str(), 65534, 65534), 0) << c.name;
    }
    ASSERT_EQ(chmod(dir.path().c_str(), c.folderMode), 0) << c.name;
    ASSERT_TRUE(Lib_LogInit("ui", dir.path().c_str())) << c.name;
    Info("this run");
    Lib_LogClose();

    struct stat info {};
    ASSERT_EQ(stat(dir.path().c_str(), &info), 0);
    // Init leaves the folder at 0700 in every case and warns only when it had to change the mode.
    EXPECT_EQ(info.st_mode & 0777, 0700u) << c.name;
    ASSERT_EQ(lstat(path.c_str(), &info), 0);
    // The log afterwards always belongs to the running user, so a set-aside file was replaced by a
    // new one.
    EXPECT_EQ(info.st_uid, geteuid()) << c.name;
    std::string log = ReadFile(path);
    EXPECT_NE(log.find("[INFO]:this run\n"), std::string::npos) << c.name;
    bool folderWarned = log.find("[WARN]:" + std::string(kDataFolderRestricted) + dir.path() + "\n") != std::string::npos;
    EXPECT_EQ(folderWarned, c.folderMode != 0700) << c.name << "\n" << log;
    std::vector<std::string> aside;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
      // The set-aside copy is named ui.log plus kUntrustedSuffix and possibly more, so a prefix
      // match finds it.
      if (entry.path().filename().string().starts_with("ui.log" + std::string(kUntrustedSuffix)))
        aside.push_back(entry.path().string());
    }
    if (!c.setAside) {
      EXPECT_TRUE(log.starts_with("earlier line\n")) << c.name;
      EXPECT_TRUE(aside.empty()) << c.name;
      continue;
    }
    // The fresh log is 0600 and holds nothing from before this run.
    EXPECT_EQ(info.st_mode & 0777, 0600u) << c.name;
    EXPECT_EQ(log.find("earlier line"), std::string::npos) << c.name;
    ASSERT_EQ(aside.size(), 1u) << c.name;
    EXPECT_EQ(ReadFile(aside[0]), "earlier line\n") << c.name;
    // The warning names the full path of the set-aside copy.
    EXPECT_NE(log.find("[WARN]:" + std::string(kUntrustedSetAside) + aside[0] + "\n"), std::string::npos)
        << c.name << "\n" << log;
  }
}

TEST(LogDeathTest, AFolderOfAnotherUserEndsTheProcessBeforeTheLogIsOpened) {
  if (geteuid() != 0) GTEST_SKIP() << "giving a folder to another user needs root";
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  TempDir dir;
  ASSERT_EQ(chown(dir.path().c_str(), 65534, 65534), 0);
  // A folder owned by another user stops init with status 1 and a message naming mkdir and the
  // ownership, before any file is created.
  EXPECT_EXIT(Lib_LogInit("ui", dir.path().c_str()), testing::ExitedWithCode(1),
              "Failed creating folder in user's home directory : mkdir .*: owned by another user");
  // Checked in the parent after the child exited: no ui.log was made.
  EXPECT_FALSE(FileExists(dir / "ui.log"));
}

// With no ui.log.old present, rotation's removal of the backup fails; the log is not open yet, so
// the failure goes to standard error in the plain pre-init format, tagged INFO.
TEST(Log, FirstRotationReportsTheMissingBackupOnStandardError) {
  TempDir dir;
  std::string path = dir / "ui.log";
  WriteFile(path, std::string(static_cast<size_t>(kRotateAbove + 1), 'x'));
  CaptureFd err(STDERR_FILENO);
  Lib_LogInit("ui", dir.path().c_str());
  std::string text = err.Finish();
  Lib_LogClose();
  EXPECT_TRUE(std::regex_search(text, std::regex(R"(^\d{4}/\d{2}/\d{2} \d{2}:\d{2}:\d{2} \[INFO\]:Error removing file )" +
                                                 path + R"(\.old\n$)")))
      << text;
  // Rotation still moves the file despite the failed removal.
  EXPECT_TRUE(FileExists(path + ".old"));
}

// Checks that concurrent Info calls never interleave within a line.
TEST(Log, LinesFromManyThreadsStayWhole) {
  TempDir dir;
  Lib_LogInit("ui", dir.path().c_str());
  constexpr int kThreads = 8, kLines = 500;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([t] {
      std::string body(200, static_cast<char>('a' + t));
      for (int i = 0; i < kLines; ++i) Info("thread " + std::to_string(t) + " " + body);
    });
  }
  for (auto& thread : threads) thread.join();
  Lib_LogClose();
  auto lines = SplitLines(ReadFile(dir / "ui.log"));
  // 8 threads times 500 lines plus the four banner lines makes 4004 lines, none split or merged.
  ASSERT_EQ(lines.size(), static_cast<size_t>(kThreads * kLines + 4));
  for (const auto& line : lines) {
    ASSERT_TRUE(std::regex_match(line, kLinePattern)) << line;
    auto marker = line.find("thread ");
    if (marker == std::string::npos) continue;
    // The digit after "thread " is t, and t's letter fills the 200-character body, e.g. "thread 3"
    // must end in 200 'd's; bytes from another thread would break the match.
    char letter = static_cast<char>('a' + (line[marker + 7] - '0'));
    EXPECT_EQ(line.substr(line.size() - 200), std::string(200, letter));
  }
}

TEST(Log, AfterCloseLinesGoToStandardOutputNeverToAReusedDescriptor) {
  TempDir dir;
  Lib_LogInit("ui", dir.path().c_str());
  Lib_LogClose();
  // The next open takes the lowest free number: the one the log had.
  std::string other = dir / "other.txt";
  int fd = open(other.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  ASSERT_GE(fd, 0);
  CaptureFd out(STDOUT_FILENO);
  Error("after close");
  Lib_Log("main.cpp", 7, "bye", 0);
  std::string text = out.Finish();
  close(fd);
  // After close, lines go to standard output as tag and message only, with no time; Lib_Log still
  // puts file and line into the message.
  EXPECT_EQ(text, "[ERRO]:after close\n[INFO]:main.cpp:7:bye\n");
  // The descriptor that took the log's old number received nothing.
  EXPECT_EQ(ReadFile(other), "");
}

TEST(LogDeathTest, UnopenableLogEndsTheProcessWithStatusOne) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  TempDir dir;
  ASSERT_EQ(mkdir((dir / "ui.log").c_str(), 0700), 0);  // a directory in the file's place
  // Failing to open the log exits with status 1 and one pre-init-style line giving the path and
  // the cause.
  EXPECT_EXIT(Lib_LogInit("ui", dir.path().c_str()), testing::ExitedWithCode(1),
              "^[0-9/]+ [0-9:]+ error opening log file: open .*/ui.log: is a directory\n$");
}

// Outside(text, limit) escapes control bytes and, past limit bytes, appends kOutsideTextCut, the
// count of dropped bytes and ')'.
TEST(Log, OutsideTextIsEscapedAndBounded) {
  struct Case {
    std::string text;
    size_t limit;
    std::string quoted;
  } cases[] = {
      {"Office WiFi \xC3\xA9", kOutsideTextLimit, "Office WiFi \xC3\xA9"},
      {"a\nb\rc\td", kOutsideTextLimit, "a\\nb\\rc\\td"},
      {std::string("esc\x1b[2J nul") + '\0' + "\x7f", kOutsideTextLimit, "esc\\x1b[2J nul\\x00\\x7f"},
      {"c1 \xC2\x9B" "31m", kOutsideTextLimit, "c1 \\u009b31m"},
      {"abcdef", 4, "abcd" + std::string(kOutsideTextCut) + "2)"},
      {"ab\xC3\xA9", 3, "ab" + std::string(kOutsideTextCut) + "2)"},  // never half a character
      {std::string(1 << 20, 'x'), kOutsideTextLimit,
       std::string(kOutsideTextLimit, 'x') + std::string(kOutsideTextCut) + std::to_string((1 << 20) - kOutsideTextLimit) + ")"},
  };
  for (const auto& c : cases) EXPECT_EQ(Outside(c.text, c.limit), c.quoted) << c.text.substr(0, 40);
}

// A link or FIFO planted at the log's name ends the start with the usual
// failure: nothing is appended through the link and nothing waits on the FIFO.
TEST(LogDeathTest, APlantedLinkOrFifoEndsTheProcessWithoutWritingThroughIt) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  struct Case {
    const char* name;
    std::function<void(const TempDir&)> plant;
    const char* cause;
  } cases[] = {
      {"link", [](const TempDir& dir) { ASSERT_EQ(symlink((dir / "bashrc").c_str(), (dir / "ui.log").c_str()), 0); },
       "too many levels of symbolic links"},
      {"fifo", [](const TempDir& dir) { ASSERT_EQ(mkfifo((dir / "ui.log").c_str(), 0600), 0); }, "not a regular file"},
  };
  for (const auto& c : cases) {
    TempDir dir;
    WriteFile(dir / "bashrc", "export A=1\n");
    c.plant(dir);
    EXPECT_EXIT(Lib_LogInit("ui", dir.path().c_str()), testing::ExitedWithCode(1),
                std::string("^[0-9/]+ [0-9:]+ error opening log file: open .*/ui.log: ") + c.cause + "\n$")
        << c.name;
    // Checked in the parent after each child exited: the link's target is unchanged.
    EXPECT_EQ(ReadFile(dir / "bashrc"), "export A=1\n") << c.name;
  }
}

}  // namespace
}  // namespace palvine::log
