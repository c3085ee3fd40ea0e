/*
 * Tests Lib_SendLogs. It copies the service log from the folder named by SELVO_PALVINE_SERVICE_DIR
 * into the data folder ~/.selvo-palvine, then packs that folder's logs into
 * ~/SelvoPalvineLogs.zip. The LogArchive fixture points HOME and that variable at fresh temporary
 * folders, and Send captures the error log lines the call writes. Each archive is read back twice:
 * with libzip for names, methods, modes, times and contents, and with Python's zipfile as a second
 * reader that checks CRCs. Tests that need a memory measurement or another user run the send in a
 * peer process through RunPeer.
 */
#include "common/log_archive.h"

#include <dirent.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zip.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <functional>

#include "common/logger/log.h"
#include "lib/palvine.h"
#include "tests/support/test_support.h"

// posix_spawn is handed environ so the peer inherits the HOME and service-folder variables set by
// the fixture.
extern char** environ;

namespace palvine {
namespace {

using test::CaptureFd;
using test::FileExists;
using test::ReadFile;
using test::TempDir;
using test::WriteFile;

// One archive entry as read back. content stays empty when the entry cannot be opened.
struct Entry {
  std::string name;
  int method = -1;
  mode_t mode = 0;
  time_t mtime = 0;
  std::string content;
};

// Reads an archive back with libzip, checking its consistency first.
std::vector<Entry> ReadArchive(const std::string& path) {
  int error = 0;
  // ZIP_CHECKCONS makes libzip check the archive's consistency on open. A malformed archive
  // therefore fails here, and the test sees an empty list.
  zip_t* archive = zip_open(path.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &error);
  if (archive == nullptr) {
    ADD_FAILURE() << "cannot open " << path << ": libzip error " << error;
    return {};
  }
  std::vector<Entry> entries;
  zip_int64_t count = zip_get_num_entries(archive, 0);
  for (zip_uint64_t i = 0; i < static_cast<zip_uint64_t>(count); ++i) {
    zip_stat_t info;
    zip_stat_index(archive, i, 0, &info);
    Entry entry;
    entry.name = info.name;
    entry.method = info.comp_method;
    entry.mtime = info.mtime;
    zip_uint8_t system = 0;
    zip_uint32_t attributes = 0;
    zip_file_get_external_attributes(archive, i, 0, &system, &attributes);
    // Only with Unix as the creating system do the upper 16 bits of the external attributes hold a
    // file mode, which is why mode is taken from attributes >> 16.
    EXPECT_EQ(system, ZIP_OPSYS_UNIX) << entry.name;
    entry.mode = attributes >> 16;
    if (zip_file_t* file = zip_fopen_index(archive, i, 0)) {
      entry.content.resize(info.size);
      // zip_fread must return the full uncompressed size; a short read also shows up as a content
      // mismatch.
      EXPECT_EQ(zip_fread(file, entry.content.data(), info.size), static_cast<zip_int64_t>(info.size));
      zip_fclose(file);
    }
    entries.push_back(entry);
  }
  zip_close(archive);
  return entries;
}

std::vector<std::string> Names(const std::vector<Entry>& entries) {
  std::vector<std::string> names;
  for (const auto& entry : entries) names.push_back(entry.name);
  return names;
}

// An independent reader: Python's zipfile checks every CRC and lists the names.
std::string PythonNames(const std::string& path) {
  // The script prints the comma-joined names on one line. If testzip finds a bad CRC or the file
  // is not a zip, it prints a traceback instead, and 2>&1 lets that text reach the comparison.
  std::string command =
      "/usr/bin/python3 -c 'import sys, zipfile\n"
      "z = zipfile.ZipFile(sys.argv[1])\n"
      "assert z.testzip() is None\n"
      "print(\",\".join(z.namelist()))' " +
      path + " 2>&1";
  std::string output;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, n);
    pclose(pipe);
  }
  return output;
}

// Sorting makes the listing independent of readdir order.
std::vector<std::string> Listing(const std::string& folder) {
  std::vector<std::string> names;
  if (DIR* dir = opendir(folder.c_str())) {
    while (dirent* entry = readdir(dir)) {
      std::string name = entry->d_name;
      if (name != "." && name != "..") names.push_back(name);
    }
    closedir(dir);
  }
  std::sort(names.begin(), names.end());
  return names;
}

void SetTime(const std::string& path, time_t when) {
  timespec times[2] = {{when, 0}, {when, 0}};
  // Both access and modification times are set. With AT_SYMLINK_NOFOLLOW a link would get the time
  // itself rather than its target.
  ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << path;
}

// tm_isdst = -1 lets mktime decide whether daylight saving applies, so the result is the instant
// that reads as this wall-clock time locally.
time_t LocalTime(int year, int month, int day, int hour, int minute, int second) {
  tm local{};
  local.tm_year = year - 1900;
  local.tm_mon = month - 1;
  local.tm_mday = day;
  local.tm_hour = hour;
  local.tm_min = minute;
  local.tm_sec = second;
  local.tm_isdst = -1;
  return mktime(&local);
}

class LogArchive : public testing::Test {
 protected:
  // The data folder is created owner-only inside the per-test home.
  void SetUp() override {
    setenv("HOME", home.path().c_str(), 1);
    setenv("SELVO_PALVINE_SERVICE_DIR", service.path().c_str(), 1);
    mkdir(data.c_str(), 0700);
  }
  // HOME is not restored here; each SetUp overwrites it.
  void TearDown() override { unsetenv("SELVO_PALVINE_SERVICE_DIR"); }

  // stderr is captured for the whole call, so *lines receives every log line the send wrote. The
  // tests treat a result of 1 as success and 0 as failure.
  int64_t Send(std::string* lines = nullptr) {
    CaptureFd err(STDERR_FILENO);
    int64_t result = Lib_SendLogs();
    std::string text = err.Finish();
    if (lines != nullptr) *lines = text;
    return result;
  }

  static std::string Peer() { return test::BinaryDir() + "/tests/peers/instance_peer"; }

  // Runs a peer process with standard output into `output`; its exit status
  // (-1 when it did not exit), and its resource use when asked.
  static int RunPeer(std::vector<std::string> args, const std::string& output, rusage* usage = nullptr) {
    // argv points into args, which is held by value, so the buffers stay valid until posix_spawn
    // has used them.
    std::vector<char*> argv;
    for (auto& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child's descriptor 1 is opened on output, truncating any text from an earlier run.
    posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid;
    // posix_spawn does not search PATH, so args[0] must be a full path, as Peer() and
    // /usr/bin/setpriv are.
    int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return -1;
    int status = 0;
    rusage used {};
    // wait4 reports the resource use of this one child. ru_maxrss is its peak resident set, in KiB
    // on Linux.
    wait4(pid, &status, 0, &used);
    if (usage != nullptr) *usage = used;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  TempDir home;
  TempDir service;
  std::string data = home / ".selvo-palvine";
  std::string archive = home / "SelvoPalvineLogs.zip";
};

// Logs are streamed into the archive and the archive into its file: packing
// far more than any memory budget holds stays within one.
TEST_F(LogArchive, PackingLargeLogsKeepsMemoryBounded) {
  // Four files of 50 MiB each, 200 MiB in all, must pack with a peak resident set under 64 MiB.
  constexpr size_t kFileSize = 50u << 20;
  std::string chunk;
  // The lines carry varying numbers so the chunk is not one line repeated. The chunk is then cut
  // to exactly 1 MiB, so fifty writes give exactly kFileSize.
  for (int line = 0; chunk.size() < (1u << 20); ++line)
    chunk += "2024/01/01 00:00:00.000000 engine.cpp:" + std::to_string(line) + ": [INFO]:step " +
             std::to_string(line * 7919 % 100003) + "\n";
  chunk.resize(1u << 20);
  for (const char* name : {"a.log", "b.log", "c.log", "d.log"}) {
    FILE* file = fopen((data + "/" + name).c_str(), "wb");
    ASSERT_NE(file, nullptr);
    for (size_t written = 0; written < kFileSize; written += chunk.size()) fwrite(chunk.data(), 1, chunk.size(), file);
    fclose(file);
  }
  std::string output = home / "peer-output";
  rusage usage {};
  // Running the send in a peer keeps the measurement free of this process's own memory, including
  // the chunk built above.
  ASSERT_EQ(RunPeer({Peer(), "sendlogs"}, output, &usage), 0);
  // The peer prints the send's result, and 1 means success.
  EXPECT_EQ(ReadFile(output), "1\n");
  EXPECT_LT(usage.ru_maxrss, 64 * 1024) << "peak resident set in KiB";

  int error = 0;
  zip_t* packed = zip_open(archive.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &error);
  ASSERT_NE(packed, nullptr) << error;
  ASSERT_EQ(zip_get_num_entries(packed, 0), 4);
  for (zip_uint64_t i = 0; i < 4; ++i) {
    zip_stat_t info;
    ASSERT_EQ(zip_stat_index(packed, i, 0, &info), 0);
    // Every entry must keep its full 50 MiB, so streaming truncated no file.
    EXPECT_EQ(info.size, kFileSize) << info.name;
  }
  zip_close(packed);
  EXPECT_EQ(PythonNames(archive), ".selvo-palvine/a.log,.selvo-palvine/b.log,.selvo-palvine/c.log,.selvo-palvine/d.log\n");
}

TEST_F(LogArchive, PacksOnlyTheLogsOfTheDataFolder) {
  std::string serviceLog(300000, 's');  // several read chunks
  WriteFile(service / "palvine-srv.log", serviceLog, 0644);

  const time_t when = LocalTime(2024, 3, 5, 10, 20, 30);
  struct File {
    const char* name;
    const char* content;
    int mode;
  };
  // Packed: files ending in .log, or in .log followed by .old or a number, plus the copied service
  // log. Left out: stores, keys, certificates, temporary files, lock files and other names, even
  // where .log appears inside the name.
  const File files[] = {
      {"ui.log", "application log\n", 0640},
      {"ui.log.old", "rotated log\n", 0600},
      {"palvine-srv.log", "stale copy from an earlier send", 0600},
      {"ui.log.1", "", 0600},
      {"sub/a.log", "nested log\n", 0604},
      {"profiles.wyqdata", "SECRET store", 0600},
      {"profiles.wyqdata.old", "SECRET store backup", 0600},
      {"rsa_key.pem", "SECRET storage key", 0600},
      {"Corp-ca.pem", "SECRET ca", 0600},
      {"acme.logistics-key.pem", "SECRET key", 0600},
      {"acme.logistics-user.pem", "SECRET certificate", 0600},
      {"wired.old-key.p12", "SECRET p12", 0600},
      {"acme.logistics-key.pem.tmp1", "SECRET key being written", 0600},
      {"rsa_key.pem.old", "SECRET storage key backup", 0600},
      {"my.log.instance-lock", "4242", 0600},
      {"my.log.instance-lock-params", "selvodp:link", 0600},
      {"notes.txt", "not a log", 0600},
      {"archive.old/inside.txt", "not a log either", 0600},
  };
  mkdir((data + "/sub").c_str(), 0700);
  // archive.old holds no log, yet it is still listed as a stored folder entry with its 0750 mode
  // and the set time.
  mkdir((data + "/archive.old").c_str(), 0750);
  for (const File& file : files) {
    WriteFile(data + "/" + file.name, file.content, file.mode);
    SetTime(data + "/" + file.name, when);
  }
  SetTime(data + "/archive.old", when);
  // A link named like a log that points at the key, and a FIFO named like a log, must both be
  // skipped. Opening the FIFO for reading would block.
  ASSERT_EQ(symlink("rsa_key.pem", (data + "/x.log").c_str()), 0);
  ASSERT_EQ(mkfifo((data + "/y.log").c_str(), 0600), 0);
  // An earlier archive at the target path must be replaced, not added to.
  WriteFile(archive, "an archive from an earlier send", 0644);

  // With umask 022, a file created with default permissions would be 0644. So the 0600 checked
  // below comes from the send itself.
  mode_t savedMask = umask(022);
  std::string lines;
  EXPECT_EQ(Send(&lines), 1);
  umask(savedMask);
  EXPECT_EQ(lines.find("[ERRO]"), std::string::npos) << lines;

  struct Expected {
    std::string name;
    std::string content;
    mode_t mode;
    int method;
  };
  // Entries come out sorted by path under the .selvo-palvine/ prefix. The folder entry ends in /
  // and is stored; files are deflated, even the empty one.
  const std::vector<Expected> expected = {
      {".selvo-palvine/archive.old/", "", S_IFDIR | 0750, ZIP_CM_STORE},
      {".selvo-palvine/palvine-srv.log", serviceLog, S_IFREG | 0600, ZIP_CM_DEFLATE},
      {".selvo-palvine/sub/a.log", "nested log\n", S_IFREG | 0604, ZIP_CM_DEFLATE},
      {".selvo-palvine/ui.log", "application log\n", S_IFREG | 0640, ZIP_CM_DEFLATE},
      {".selvo-palvine/ui.log.1", "", S_IFREG | 0600, ZIP_CM_DEFLATE},
      {".selvo-palvine/ui.log.old", "rotated log\n", S_IFREG | 0600, ZIP_CM_DEFLATE},
  };
  std::vector<Entry> entries = ReadArchive(archive);
  ASSERT_EQ(entries.size(), expected.size()) << testing::PrintToString(Names(entries));
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(entries[i].name, expected[i].name);
    EXPECT_EQ(entries[i].content, expected[i].content) << expected[i].name;
    EXPECT_EQ(entries[i].mode, expected[i].mode) << expected[i].name;
    EXPECT_EQ(entries[i].method, expected[i].method) << expected[i].name;
    // The service log copy is written during the send, so its time is the send's and not when.
    if (expected[i].name != ".selvo-palvine/palvine-srv.log") {
      EXPECT_EQ(entries[i].mtime, when) << expected[i].name;
    }
  }
  EXPECT_EQ(PythonNames(archive),
            ".selvo-palvine/archive.old/,.selvo-palvine/palvine-srv.log,.selvo-palvine/sub/a.log,"
            ".selvo-palvine/ui.log,.selvo-palvine/ui.log.1,.selvo-palvine/ui.log.old\n");

  // The copy of the service's log replaced the stale one, owner-only.
  EXPECT_EQ(ReadFile(data + "/palvine-srv.log"), serviceLog);
  struct stat info {};
  // lstat makes a link at the archive path fail the regular-file check instead of passing through
  // its target.
  ASSERT_EQ(lstat(archive.c_str(), &info), 0);
  EXPECT_TRUE(S_ISREG(info.st_mode));
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  // No temporary file was left behind.
  EXPECT_EQ(Listing(home.path()), (std::vector<std::string>{".selvo-palvine", "SelvoPalvineLogs.zip"}));
}

TEST_F(LogArchive, ServiceLogFailuresAreLoggedAndTheSendGoesOn) {
  // lines holds the expected ending of each captured log line in order, and names holds the
  // expected archive entries in order.
  struct Case {
    const char* name;
    std::function<void()> prepare;
    std::vector<std::string> lines;
    const char* copy;  // content of the copy afterwards, nullptr when none is written
    std::vector<std::string> names;
  };
  const std::string ui = ".selvo-palvine/ui.log";
  const std::string copied = ".selvo-palvine/palvine-srv.log";
  std::string source = service / "palvine-srv.log";
  std::string target = data + "/palvine-srv.log";
  // In every case the send still returns 1 and ui.log is packed. A missing source leaves any
  // earlier copy alone, and a source that is not a regular file yields an empty copy. A copy
  // target that cannot be opened leaves no copy in the archive, unless it is a folder, which is
  // packed as a folder entry.
  const std::vector<Case> cases = {
      {"missing", [] {}, {"[ERRO]:" + std::string(kServiceLogNotFound)}, nullptr, {ui}},
      {"an earlier copy stays when the log is missing",
       [&] { WriteFile(target, "earlier copy\n"); },
       {"[ERRO]:" + std::string(kServiceLogNotFound)},
       "earlier copy\n",
       {copied, ui}},
      {"unreadable",
       [&] { mkdir(source.c_str(), 0700); },
       {"[ERRO]:" + std::string(kCannotReadServiceLog), "[ERRO]:open " + source + ": not a regular file"},
       "",
       {copied, ui}},
      {"a FIFO in the log's place does not hang the send",
       [&] { mkfifo(source.c_str(), 0600); },
       {"[ERRO]:" + std::string(kCannotReadServiceLog), "[ERRO]:open " + source + ": not a regular file"},
       "",
       {copied, ui}},
      {"a FIFO in the copy's place does not hang the send",
       [&] {
         WriteFile(source, "service line\n");
         mkfifo(target.c_str(), 0600);
       },
       {"[ERRO]:" + std::string(kCannotCopyServiceLog),
        "[ERRO]:open " + target + ": no such device or address"},
       nullptr,
       {ui}},
      {"a link in the copy's place is not written through",
       [&] {
         WriteFile(source, "service line\n");
         WriteFile(home / "elsewhere", "kept\n");
         // If the send wrote through this link, elsewhere would change; the check after the loop
         // reads it back.
         symlink((home / "elsewhere").c_str(), target.c_str());
       },
       {"[ERRO]:" + std::string(kCannotCopyServiceLog),
        "[ERRO]:open " + target + ": too many levels of symbolic links"},
       nullptr,
       {ui}},
      {"copy not writable",
       [&] {
         WriteFile(source, "service line\n");
         mkdir(target.c_str(), 0700);
       },
       {"[ERRO]:" + std::string(kCannotCopyServiceLog), "[ERRO]:open " + target + ": is a directory"},
       nullptr,
       {copied + "/", ui}},  // a folder in the copy's place is listed like any folder
  };
  for (const Case& c : cases) {
    // Source and target are cleared before each case so one case's leftovers cannot affect the
    // next.
    test::RemoveTree(source);
    test::RemoveTree(target);
    WriteFile(data + "/ui.log", "application log\n");
    c.prepare();
    std::string lines;
    EXPECT_EQ(Send(&lines), 1) << c.name;
    auto split = test::SplitLines(lines);
    ASSERT_EQ(split.size(), c.lines.size()) << c.name << "\n" << lines;
    // Only the endings are compared, so whatever prefix the logger adds to a line is ignored.
    for (size_t i = 0; i < split.size(); ++i) EXPECT_TRUE(split[i].ends_with(c.lines[i])) << c.name << "\n" << lines;

    std::vector<Entry> entries = ReadArchive(archive);
    std::vector<std::string> names = Names(entries);
    EXPECT_EQ(names, c.names) << c.name;
    if (c.copy != nullptr) {
      EXPECT_EQ(ReadFile(target), c.copy) << c.name;
      // With a copy present the archive holds two entries, and the copy sorts first, before
      // ui.log.
      ASSERT_EQ(entries.size(), 2u) << c.name;
      EXPECT_EQ(entries[0].content, c.copy) << c.name;
    }
  }
  // The link case must not have written through to the file it pointed at.
  EXPECT_EQ(ReadFile(home / "elsewhere"), "kept\n");
}

TEST_F(LogArchive, ASecondSendReplacesTheArchiveWithoutStaleEntries) {
  std::string big;
  // The 20000 lines make the first archive clearly larger. A smaller second archive then shows the
  // file was replaced rather than appended to.
  for (int i = 0; i < 20000; ++i) big += "line " + std::to_string(i) + " of a long log\n";
  WriteFile(data + "/ui.log", big);
  WriteFile(data + "/ui.log.old", big);
  WriteFile(data + "/extra.log", "only in the first send\n");
  ASSERT_EQ(Send(), 1);
  EXPECT_EQ(ReadArchive(archive).size(), 3u);
  struct stat first {};
  stat(archive.c_str(), &first);

  unlink((data + "/extra.log").c_str());
  unlink((data + "/ui.log.old").c_str());
  WriteFile(data + "/ui.log", "short\n");
  ASSERT_EQ(Send(), 1);
  std::vector<Entry> entries = ReadArchive(archive);
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].name, ".selvo-palvine/ui.log");
  EXPECT_EQ(entries[0].content, "short\n");
  EXPECT_EQ(PythonNames(archive), ".selvo-palvine/ui.log\n");
  struct stat second {};
  stat(archive.c_str(), &second);
  EXPECT_LT(second.st_size, first.st_size);
}

TEST_F(LogArchive, AFolderWithoutLogsGivesAnEmptyValidArchive) {
  // Only a non-log file is present, so the archive has no entries, and Python prints just an empty
  // line.
  WriteFile(data + "/rsa_key.pem", "SECRET");
  EXPECT_EQ(Send(), 1);
  EXPECT_TRUE(ReadArchive(archive).empty());
  EXPECT_EQ(PythonNames(archive), "\n");
}

TEST_F(LogArchive, AnArchiveThatCannotBeWrittenFailsAndLeavesNoTemporaryFile) {
  WriteFile(data + "/ui.log", "application log\n");
  // A folder at the archive path makes writing fail. The send returns 0, and the listing must show
  // nothing beside that folder and the data folder.
  ASSERT_EQ(mkdir(archive.c_str(), 0700), 0);
  EXPECT_EQ(Send(), 0);
  EXPECT_EQ(Listing(home.path()), (std::vector<std::string>{".selvo-palvine", "SelvoPalvineLogs.zip"}));
}

// A file the sending user cannot read ends the walk: the result is 0 and the
// archive, replacing the earlier one, holds the entries before that file. The
// send runs in a peer process as another user, since root reads everything.
TEST_F(LogArchive, AnUnreadableLogEndsTheWalkWithTheEarlierEntriesKept) {
  const uid_t nobody = 65534;
  // The home folder must be enterable by the peer when it runs as another user.
  ASSERT_EQ(chmod(home.path().c_str(), 0755), 0);
  WriteFile(data + "/a.log", "first\n");
  WriteFile(data + "/b.log", "unreadable\n");
  WriteFile(data + "/c.log", "never reached\n");
  WriteFile(archive, "an archive from an earlier send");
  bool root = geteuid() == 0;
  // As root, everything but b.log is handed to nobody, so the peer can read those files and
  // replace the archive while b.log stays root's. Without root, b.log's mode is cleared instead.
  if (root) {
    for (const std::string& path : {home.path(), data, data + "/a.log", data + "/c.log", archive})
      ASSERT_EQ(chown(path.c_str(), nobody, nobody), 0) << path;
  } else {
    ASSERT_EQ(chmod((data + "/b.log").c_str(), 0), 0);
  }

  std::vector<std::string> args = {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", Peer(),
                                   "sendlogs"};
  // Without root, the four setpriv words are dropped and the peer runs as the current user.
  if (!root) args.erase(args.begin(), args.begin() + 4);
  std::string output = home / "peer-output";
  ASSERT_EQ(RunPeer(args, output), 0);
  EXPECT_EQ(ReadFile(output), "0\n");

  std::vector<Entry> entries = ReadArchive(archive);
  // Files are walked in name order: a.log is packed, b.log ends the walk, and c.log never appears.
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].name, ".selvo-palvine/a.log");
  EXPECT_EQ(entries[0].content, "first\n");
  EXPECT_EQ(PythonNames(archive), ".selvo-palvine/a.log\n");
}

TEST(LogArchiveDeathTest, NoHomeEndsTheProcess) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  setenv("HOME", "", 1);
  // An empty HOME must end the process with exit code 1 and this message on stderr.
  EXPECT_EXIT(Lib_SendLogs(), testing::ExitedWithCode(1), "Failed locating user's home directory :");
}

}  // namespace
}  // namespace palvine
