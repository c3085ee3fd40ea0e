/*
 * Tests the single-instance machinery: a lock file under $HOME/.selvo-palvine, named after the
 * program and holding the owner's pid, and a companion "-params" file through which later starts
 * hand their link to the running instance. The first group spawns the peer program as separate
 * processes through Peer, with HOME set to a temporary folder, and reads one-line status reports
 * from each peer's stdout; Home builds the expected paths and starts peers that share one stderr
 * file. The second group, InstanceInProcess, calls the library directly in the test process,
 * captures stderr to check the logged lines, and releases the lock in TearDown. A death test
 * checks that a start without HOME ends the process with code 1.
 */
#include "common/instance.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <memory>

#include "common/utilities/instance_lock.h"
#include "lib/palvine.h"
#include "tests/support/test_support.h"

// Read by Peer to copy the parent's environment into the child, with HOME replaced.
extern char** environ;

namespace palvine {
namespace {

using test::CaptureFd;
using test::FileExists;
using test::ReadFile;
using test::TempDir;
using test::WriteFile;

// The file name "instance_peer" is also the program name that Home::lock expects the lock file to
// be named after.
std::string PeerPath() { return test::BinaryDir() + "/tests/peers/instance_peer"; }

// One engine process started from the test peer, with its own HOME, its
// standard input and output on pipes and its standard error in a file.
class Peer {
 public:
  Peer(const std::string& program, const std::string& home, std::vector<std::string> args,
       const std::string& errorFile) {
    int in[2];
    int out[2];
    // Close-on-exec keeps one peer's pipe ends out of peers spawned later; an inherited write end
    // would keep a pipe open and stop EOF from ever arriving.
    if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // dup2 copies do not carry close-on-exec, so of these pipe ends only descriptors 0 and 1
    // survive the exec in the child.
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    // O_APPEND lets several peers write the one shared stderr file without overwriting each
    // other's lines.
    posix_spawn_file_actions_addopen(&actions, 2, errorFile.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);

    std::vector<std::string> environment;
    for (char** entry = environ; *entry != nullptr; ++entry) {
      // Only entries starting with "HOME=" are dropped, so the child resolves its data folder
      // inside the test's temporary folder.
      if (std::strncmp(*entry, "HOME=", 5) != 0) environment.emplace_back(*entry);
    }
    environment.push_back("HOME=" + home);
    std::vector<char*> envp;
    // envp and argv point into the strings of environment and args, so both vectors must outlive
    // the posix_spawn call.
    for (auto& entry : environment) envp.push_back(entry.data());
    envp.push_back(nullptr);
    // The program path becomes argv[0]; a symlink path here gives the child a different program
    // name.
    args.insert(args.begin(), program);
    std::vector<char*> argv;
    for (auto& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);

    // posix_spawn reports failure as its return value, not through errno, which is why strerror
    // takes result.
    int result = posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    // The parent closes the child's ends, so its reads see EOF once the child exits and the child
    // sees EOF on stdin once in[1] is closed.
    close(in[0]);
    close(out[1]);
    input_ = in[1];
    output_ = fdopen(out[0], "r");
    if (result != 0) throw std::runtime_error("spawn " + program + ": " + std::strerror(result));
  }
  // Closes the peer's stdin first, then kills with SIGKILL and reaps any peer not yet waited on.
  // Wait sets pid_ to -1, so a peer that was already reaped is not signalled again.
  ~Peer() {
    if (input_ >= 0) close(input_);
    if (output_ != nullptr) fclose(output_);
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      Wait();
    }
  }

  pid_t pid() const { return pid_; }
  // fgets blocks until a full line or EOF arrives. "<eof>" stands for a peer that ended without
  // writing, and a line longer than 255 bytes comes back in pieces.
  std::string ReadLine() {
    char line[256];
    if (fgets(line, sizeof line, output_) == nullptr) return "<eof>";
    std::string text = line;
    if (!text.empty() && text.back() == '\n') text.pop_back();
    return text;
  }
  // EOF on stdin is the stop signal: "hold" peers answer "stopped" after it.
  void CloseInput() {
    close(input_);
    input_ = -1;
  }
  // Exit status, or 128 + signal.
  int Wait() {
    int status = 0;
    // waitpid is retried when a signal interrupts it; with a SIGKILL of 9, a killed peer returns
    // 137.
    while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }

 private:
  pid_t pid_ = -1;
  int input_ = -1;
  FILE* output_ = nullptr;
};

// The data folder is created with mode 0700 before any peer starts. The declaration order matters,
// because data, lock and params are each built from the member above.
struct Home {
  TempDir dir;
  std::string data = dir / ".selvo-palvine";
  std::string lock = data + "/instance_peer.instance-lock";
  std::string params = lock + "-params";
  Home() { mkdir(data.c_str(), 0700); }
  std::unique_ptr<Peer> Start(std::vector<std::string> args, const std::string& program = PeerPath()) {
    return std::make_unique<Peer>(program, dir.path(), std::move(args), dir / "stderr");
  }
};

TEST(InstanceProcesses, LaterStartsHandTheirLinkOverAndStopRemovesTheLock) {
  Home home;
  // The link contains a space and a byte outside ASCII, which checks that the handed-over text is
  // stored byte for byte.
  const std::string link = "selvodp://provision?x=1&data=eyJ0b2tlbiI6ImFiYyJ9 \xe9";
  auto first = home.Start({"hold", "selvodp://own-link"});
  ASSERT_EQ(first->ReadLine(), "0");
  EXPECT_EQ(ReadFile(home.lock), std::to_string(first->pid()));
  ASSERT_TRUE(FileExists(home.params));
  EXPECT_EQ(ReadFile(home.params), "");  // the first instance's own link is not handed over
  struct stat info {};
  ASSERT_EQ(stat(home.lock.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  ASSERT_EQ(stat(home.params.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);

  auto second = home.Start({"once", link});
  EXPECT_EQ(second->ReadLine(), "1");
  EXPECT_EQ(second->Wait(), 1);
  EXPECT_EQ(ReadFile(home.params), link);

  auto third = home.Start({"once"});
  EXPECT_EQ(third->ReadLine(), "1");
  EXPECT_EQ(third->Wait(), 1);
  EXPECT_EQ(ReadFile(home.params), link);
  std::string errors = ReadFile(home.dir / "stderr");
  EXPECT_NE(errors.find("[INFO]:" + std::string(kNoParamsAborting) + "\n"), std::string::npos) << errors;
  EXPECT_EQ(errors.find("[ERRO]"), std::string::npos) << errors;
  EXPECT_EQ(errors.find("[WARN]"), std::string::npos) << errors;

  // Later starts never touch the running instance's lock file.
  EXPECT_EQ(ReadFile(home.lock), std::to_string(first->pid()));

  first->CloseInput();
  EXPECT_EQ(first->ReadLine(), "stopped");
  EXPECT_EQ(first->Wait(), 0);
  EXPECT_FALSE(FileExists(home.lock));
  EXPECT_EQ(ReadFile(home.params), link);

  // With the lock gone the next start is the first instance again.
  auto next = home.Start({"hold"});
  EXPECT_EQ(next->ReadLine(), "0");
}

// The leftover lock file is nine characters long. The new pid is written from offset 0 without
// truncating, so a pid of 4321 leaves "432199999".
TEST(InstanceProcesses, PidOverwritesALeftoverLockFileWithoutTruncating) {
  Home home;
  WriteFile(home.lock, "999999999");
  auto first = home.Start({"hold"});
  ASSERT_EQ(first->ReadLine(), "0");
  std::string pid = std::to_string(first->pid());
  // The expected text can only be formed when the pid is shorter than the leftover.
  ASSERT_LT(pid.size(), 9u);
  EXPECT_EQ(ReadFile(home.lock), pid + std::string(9 - pid.size(), '9'));
}

TEST(InstanceProcesses, AnotherProgramNameTakesItsOwnLock) {
  Home home;
  std::string other = home.dir / "other-name";
  // A symlink to the peer gives argv[0] the base name "other-name". The lock name follows that
  // name, so both "hold" peers print 0.
  ASSERT_EQ(symlink(PeerPath().c_str(), other.c_str()), 0);
  auto first = home.Start({"hold"});
  ASSERT_EQ(first->ReadLine(), "0");
  auto renamed = home.Start({"hold"}, other);
  EXPECT_EQ(renamed->ReadLine(), "0");
  std::string otherLock = home.data + "/other-name.instance-lock";
  EXPECT_EQ(ReadFile(otherLock), std::to_string(renamed->pid()));
  EXPECT_TRUE(FileExists(otherLock + "-params"));
  // The same name under the symbolic link still finds its running instance.
  auto again = home.Start({"once"}, other);
  EXPECT_EQ(again->ReadLine(), "1");
}

// "spawn-hold" prints "0 <child pid>". The child outlives the killed parent, yet a new start still
// becomes the first instance, so the lock does not stay held through the child.
TEST(InstanceProcesses, KilledInstanceLeavesNoLockBehindInItsChildren) {
  Home home;
  auto first = home.Start({"spawn-hold"});
  std::string line = first->ReadLine();
  ASSERT_EQ(line.substr(0, 2), "0 ") << line;
  pid_t child = std::stoi(line.substr(2));
  kill(first->pid(), SIGKILL);
  EXPECT_EQ(first->Wait(), 128 + SIGKILL);
  ASSERT_EQ(kill(child, 0), 0) << "the started program should still run";

  auto next = home.Start({"hold"});
  EXPECT_EQ(next->ReadLine(), "0");
  // Only the prefix is compared, because the file is not truncated and may still hold longer text
  // from the killed instance.
  EXPECT_EQ(ReadFile(home.lock).substr(0, std::to_string(next->pid()).size()), std::to_string(next->pid()));
  kill(child, SIGKILL);
}

TEST(InstanceProcesses, ConcurrentStartsAndStopsNeverOverlap) {
  Home home;
  std::string mark = home.dir / "holder";
  std::vector<std::unique_ptr<Peer>> peers;
  // Eight "loop" peers start at once. Each must report "held N", exit 0, log no warnings or
  // errors, and leave no lock file behind.
  for (int i = 0; i < 8; ++i) peers.push_back(home.Start({"loop", "2", mark}));
  long total = 0;
  for (auto& peer : peers) {
    std::string line = peer->ReadLine();
    // The status is checked before the line is parsed, so a bad exit is still reported when the
    // output is malformed.
    EXPECT_EQ(peer->Wait(), 0) << line;
    ASSERT_EQ(line.substr(0, 5), "held ") << line;
    total += std::stol(line.substr(5));
  }
  // A total above 8 means at least one peer held the lock more than once.
  EXPECT_GT(total, 8);
  std::string errors = ReadFile(home.dir / "stderr");
  EXPECT_EQ(errors.find("[ERRO]"), std::string::npos) << errors.substr(0, 2000);
  EXPECT_EQ(errors.find("[WARN]"), std::string::npos) << errors.substr(0, 2000);
  EXPECT_FALSE(FileExists(home.lock));
}

// Another local user plants the log, the lock file and the params file
// (0666) in a data folder open to everyone, keeps each open and holds the
// lock. The user's start must still become the first instance, and nothing
// of the user's (log lines, a handed-over link) may reach those files.
TEST(InstanceProcesses, FilesPlantedByAnotherUserAreSetAsideBeforeUse) {
  // setpriv needs root to switch to another user and group.
  if (geteuid() != 0) GTEST_SKIP() << "running a process as another user needs root";
  Home home;
  // The home folder must be traversable and the data folder writable by the other user, so that
  // user can plant files there.
  ASSERT_EQ(chmod(home.dir.path().c_str(), 0755), 0);
  ASSERT_EQ(chmod(home.data.c_str(), 0777), 0);
  const std::string lockName = "instance_peer.instance-lock";
  // With umask 0, the three files are created with mode 0666 and kept open on descriptors 3 to 5.
  // The script holds an exclusive flock on the lock file, prints "ready", waits for EOF on stdin
  // and then reports how many bytes it can read through descriptors 3 and 4.
  const char* script = R"sh(cd "$1" || exit 1
umask 0
for f in ui.log "$2" "$2-params"; do : > "$f" || exit 1; done
exec 3<ui.log 4<"$2-params" 5<"$2"
flock -x -n 5 || exit 1
echo ready
read -r line
echo "log $(wc -c <&3) params $(wc -c <&4)"
)sh";
  // "sh" fills $0, so the data folder and the lock name reach the script as $1 and $2.
  auto other = std::make_unique<Peer>("/usr/bin/setpriv", home.dir.path(),
                                      std::vector<std::string>{"--reuid=65534", "--regid=65534", "--clear-groups",
                                                               "/bin/sh", "-c", script, "sh", home.data, lockName},
                                      home.dir / "other.stderr");
  ASSERT_EQ(other->ReadLine(), "ready") << ReadFile(home.dir / "other.stderr");

  auto first = home.Start({"app"});
  ASSERT_EQ(first->ReadLine(), "0") << ReadFile(home.dir / "stderr");
  const std::string link = "selvodp://provision?data=one-time-token";
  auto later = home.Start({"app", link});
  EXPECT_EQ(later->ReadLine(), "1");
  // Unlike "once", which exits 1, an "app" start that finds a running instance exits 2.
  EXPECT_EQ(later->Wait(), 2);

  other->CloseInput();
  // Both counts are zero because the files the other user holds open received nothing. The files
  // in use are new files.
  EXPECT_EQ(other->ReadLine(), "log 0 params 0");  // not one byte through the other user's descriptors

  struct stat info {};
  ASSERT_EQ(stat(home.data.c_str(), &info), 0);
  // The data folder's mode is brought back to 0700.
  EXPECT_EQ(info.st_mode & 0777, 0700u);
  EXPECT_EQ(ReadFile(home.params), link);
  for (const std::string& name : {std::string("ui.log"), lockName, lockName + "-params"}) {
    ASSERT_EQ(lstat((home.data + "/" + name).c_str(), &info), 0) << name;
    EXPECT_EQ(info.st_uid, geteuid()) << name;
    EXPECT_EQ(info.st_mode & 0777, 0600u) << name;
  }
  // Each planted file is kept aside, as it was: empty and the other user's.
  std::vector<std::string> setAside;
  // Every entry not owned by the test user is a set-aside planted file. There must be three, each
  // still empty, and exactly one per original name carrying the kUntrustedSuffix prefix.
  for (const auto& entry : std::filesystem::directory_iterator(home.data)) {
    ASSERT_EQ(lstat(entry.path().c_str(), &info), 0);
    if (info.st_uid == geteuid()) continue;
    EXPECT_EQ(info.st_size, 0) << entry.path();
    setAside.push_back(entry.path().filename().string());
  }
  ASSERT_EQ(setAside.size(), 3u);
  for (const std::string& name : {std::string("ui.log"), lockName, lockName + "-params"}) {
    std::string prefix = name + std::string(kUntrustedSuffix);
    EXPECT_EQ(std::count_if(setAside.begin(), setAside.end(), [&](const auto& n) { return n.starts_with(prefix); }), 1)
        << name;
  }

  std::string log = ReadFile(home.data + "/ui.log");
  // The WARN lines go to the new ui.log, naming the restricted folder and each set-aside path.
  EXPECT_NE(log.find("[WARN]:" + std::string(kDataFolderRestricted) + home.data + "\n"), std::string::npos) << log;
  for (const auto& name : setAside)
    EXPECT_NE(log.find("[WARN]:" + std::string(kUntrustedSetAside) + home.data + "/" + name + "\n"),
              std::string::npos)
        << name << "\n" << log;

  first->CloseInput();
  EXPECT_EQ(first->ReadLine(), "stopped");
  EXPECT_EQ(first->Wait(), 0);
}

// In-process cases below: the log is not opened, so its lines reach stderr.

class InstanceInProcess : public testing::Test {
 protected:
  // The library reads HOME at call time, so setting it here points every path in this fixture at
  // the temporary folder.
  void SetUp() override {
    setenv("HOME", home.path().c_str(), 1);
    mkdir(data.c_str(), 0700);
  }
  // Releases any lock a case left taken, so the next case starts free.
  void TearDown() override { StopInstance(lock); }

  TempDir home;
  std::string data = home / ".selvo-palvine";
  // ProgramFileName yields the base name of the test binary, as the first case checks.
  std::string lock = data + "/" + ProgramFileName() + ".instance-lock";
  std::string params = lock + "-params";
};

TEST_F(InstanceInProcess, PathsFollowTheProgramNameAndTheHomeFolder) {
  std::string base = program_invocation_name;
  // With no slash, rfind returns npos, and npos + 1 wraps to 0, which keeps the whole name.
  base = base.substr(base.rfind('/') + 1);
  EXPECT_EQ(ProgramFileName(), base);
  EXPECT_EQ(SingleInstance_GetLockFilePath(), home / (".selvo-palvine/" + base + ".instance-lock"));

  char* text = nullptr;
  int64_t length = Lib_GetParamsFilePath(&text);
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(std::string(text), params);
  EXPECT_EQ(length, static_cast<int64_t>(params.size()));
  free(text);

  // When HOME is empty, both path getters return empty text and the length is 0. The buffer is
  // still allocated and must be released with free.
  setenv("HOME", "", 1);
  CaptureFd err(STDERR_FILENO);
  text = nullptr;
  EXPECT_EQ(Lib_GetParamsFilePath(&text), 0);
  ASSERT_NE(text, nullptr);
  EXPECT_STREQ(text, "");
  free(text);
  EXPECT_EQ(SingleInstance_GetLockFilePath(), "");
  EXPECT_NE(err.Finish().find("[ERRO]:" + std::string(kNoLockFilePath) + "\n"), std::string::npos);
}

TEST_F(InstanceInProcess, ParamsAreReadBackOrEmptyWithBothLines) {
  // The embedded NUL shows that the returned length, 17, is the size to use, not strlen.
  WriteFile(params, std::string("selvodp:link\0tail", 17));
  char* text = nullptr;
  EXPECT_EQ(Lib_GetInstancePrams(&text), 17);
  EXPECT_EQ(std::string(text, 17), std::string("selvodp:link\0tail", 17));
  free(text);

  // A missing params file returns an empty string and logs an ERRO and a WARN carrying the same
  // cause.
  unlink(params.c_str());
  CaptureFd err(STDERR_FILENO);
  text = nullptr;
  EXPECT_EQ(Lib_GetInstancePrams(&text), 0);
  EXPECT_STREQ(text, "");
  free(text);
  std::string cause = "open " + params + ": no such file or directory";
  std::string lines = err.Finish();
  EXPECT_NE(lines.find("[ERRO]:" + std::string(kParamsReadFailed) + cause + "\n"), std::string::npos) << lines;
  EXPECT_NE(lines.find("[WARN]:" + std::string(kNoParamsFromOther) + cause + "\n"), std::string::npos) << lines;
}

// Planted in place of the params file, a FIFO fails the read and the write
// at once and a link is never followed.
TEST_F(InstanceInProcess, AFifoOrLinkAtTheParamsFileFailsWithoutWaiting) {
  WriteFile(home / "elsewhere", "kept");
  struct Case {
    const char* name;
    int (*plant)(const std::string& params, const std::string& elsewhere);
    const char* cause;
  } cases[] = {
      {"fifo", [](const std::string& p, const std::string&) { return mkfifo(p.c_str(), 0600); }, "not a regular file"},
      {"link", [](const std::string& p, const std::string& e) { return symlink(e.c_str(), p.c_str()); },
       "too many levels of symbolic links"},
  };
  // A FIFO fails at once instead of blocking on open, and a symlink fails with the ELOOP message.
  // SingleInstance_QParams also refuses to write through either. The "kept" text in elsewhere
  // shows the link target was never written.
  for (const auto& c : cases) {
    unlink(params.c_str());
    ASSERT_EQ(c.plant(params, home / "elsewhere"), 0) << c.name;
    CaptureFd err(STDERR_FILENO);
    char* text = nullptr;
    EXPECT_EQ(Lib_GetInstancePrams(&text), 0) << c.name;
    free(text);
    std::string lines = err.Finish();
    EXPECT_NE(lines.find("[ERRO]:" + std::string(kParamsReadFailed) + "open " + params + ": " + c.cause + "\n"),
              std::string::npos)
        << c.name << "\n" << lines;
    // A lock file is written before SingleInstance_QParams and removed after each case.
    WriteFile(lock, "12345");
    std::string cause;
    EXPECT_FALSE(SingleInstance_QParams(lock, "selvodp:x", cause)) << c.name;
    unlink(lock.c_str());
  }
  EXPECT_EQ(ReadFile(home / "elsewhere"), "kept");
}

TEST_F(InstanceInProcess, FailuresOfTheHandOverAreLoggedAndReturnOne) {
  struct Case {
    const char* name;
    std::string lockPath;
    std::string argument;
    std::vector<std::string> lines;
  };
  std::string missing = home / "missing/x.instance-lock";
  std::string missingCause = "open " + missing + ": no such file or directory";
  // With a link, a lock path in a missing folder logs three lines; without a link, it logs two.
  // StartInstance returns 1 either way.
  std::vector<Case> cases = {
      {"no data folder, with a link", missing, "selvodp:a",
       {"[ERRO]:" + std::string(kLockFailed) + missingCause,
        "[ERRO]:" + std::string(kCannotReadProcessId) + missingCause,
        "[WARN]:" + std::string(kUpdateParamsFailed) + missingCause}},
      {"no data folder, without a link", missing, "",
       {"[ERRO]:" + std::string(kLockFailed) + missingCause, "[INFO]:" + std::string(kNoParamsAborting)}},
  };
  for (const Case& c : cases) {
    CaptureFd err(STDERR_FILENO);
    EXPECT_EQ(StartInstance(c.lockPath, c.argument), 1) << c.name;
    std::string lines = err.Finish();
    // Counting the lines makes sure nothing beyond the expected lines was logged.
    EXPECT_EQ(test::SplitLines(lines).size(), c.lines.size()) << c.name << "\n" << lines;
    for (const auto& line : c.lines) EXPECT_NE(lines.find(line + "\n"), std::string::npos) << c.name << "\n" << lines;
    EXPECT_FALSE(SingleInstance_Held()) << c.name;
  }
}

TEST_F(InstanceInProcess, SecondStartInTheSameProcessHandsOverAndParamsFailuresAreLogged) {
  ASSERT_EQ(Lib_StartInstance("selvodp:first"), 0);
  // A later start in the same process still returns 1 and hands its link over.
  EXPECT_EQ(Lib_StartInstance("selvodp:second"), 1);  // its own open handle counts as another instance
  EXPECT_EQ(ReadFile(params), "selvodp:second");

  ASSERT_EQ(unlink(params.c_str()), 0);
  // A directory at the params path makes the write fail. The start logs an ERRO and a WARN and
  // still returns 1.
  ASSERT_EQ(mkdir(params.c_str(), 0700), 0);
  CaptureFd err(STDERR_FILENO);
  EXPECT_EQ(Lib_StartInstance("selvodp:third"), 1);
  std::string lines = err.Finish();
  std::string cause = "open " + params + ": is a directory";
  EXPECT_NE(lines.find("[ERRO]:" + std::string(kCannotWriteParams) + cause + "\n"), std::string::npos) << lines;
  EXPECT_NE(lines.find("[WARN]:" + std::string(kUpdateParamsFailed) + cause + "\n"), std::string::npos) << lines;

  Lib_StopInstance();
  EXPECT_FALSE(FileExists(lock));
}

TEST_F(InstanceInProcess, FirstInstanceThatCannotWriteTheParamsFileReturnsOne) {
  ASSERT_EQ(mkdir(params.c_str(), 0700), 0);
  CaptureFd err(STDERR_FILENO);
  // The first start returns 1 when its params file cannot be written, yet the lock keeps this
  // process's pid; TearDown releases it.
  EXPECT_EQ(Lib_StartInstance(""), 1);
  std::string lines = err.Finish();
  std::string cause = "open " + params + ": is a directory";
  EXPECT_NE(lines.find("[WARN]:" + std::string(kDummyParamsFailed) + cause + "\n"), std::string::npos) << lines;
  // The lock stays taken although the start reports another instance.
  EXPECT_TRUE(SingleInstance_Held());
  EXPECT_EQ(ReadFile(lock), std::to_string(getpid()));
}

TEST_F(InstanceInProcess, StopWithoutAHeldLockDoesNothing) {
  // A lock file this process never took is left untouched, and nothing is logged.
  WriteFile(lock, "12345");
  CaptureFd err(STDERR_FILENO);
  Lib_StopInstance();
  EXPECT_EQ(err.Finish(), "");
  EXPECT_TRUE(FileExists(lock));
}

TEST_F(InstanceInProcess, StopWithoutHomeUsesTheTemporaryFolder) {
  const char* savedTmp = std::getenv("TMPDIR");
  std::string saved = savedTmp ? savedTmp : "";
  // TMPDIR names the folder HOME named, so the lock file is the same one whether the stop builds
  // its path from HOME or from the temporary folder.
  setenv("TMPDIR", home.path().c_str(), 1);
  ASSERT_EQ(Lib_StartInstance(""), 0);
  setenv("HOME", "", 1);
  CaptureFd err(STDERR_FILENO);
  Lib_StopInstance();
  std::string lines = err.Finish();
  // TMPDIR is restored only after the stop, which needs it, and before the checks.
  if (savedTmp) {
    setenv("TMPDIR", saved.c_str(), 1);
  } else {
    unsetenv("TMPDIR");
  }
  EXPECT_NE(lines.find("[ERRO]:" + std::string(kNoHomeForInstance) + "$HOME is not defined\n"), std::string::npos)
      << lines;
  EXPECT_FALSE(FileExists(lock));
  EXPECT_TRUE(FileExists(params));
  EXPECT_FALSE(SingleInstance_Held());
}

TEST_F(InstanceInProcess, StopLeavesAReplacedLockFileAlone) {
  ASSERT_EQ(Lib_StartInstance(""), 0);
  ASSERT_EQ(unlink(lock.c_str()), 0);
  // The file at the lock path is no longer the one that was locked. The stop logs "not the locked
  // file" and leaves it, but still drops its hold on the lock.
  WriteFile(lock, "someone else");
  CaptureFd err(STDERR_FILENO);
  Lib_StopInstance();
  std::string lines = err.Finish();
  EXPECT_NE(lines.find("[ERRO]:" + std::string(kCannotRemove) + "remove " + lock + ": not the locked file\n"),
            std::string::npos)
      << lines;
  EXPECT_EQ(ReadFile(lock), "someone else");
  EXPECT_FALSE(SingleInstance_Held());
}

TEST(InstanceDeathTest, StartWithoutHomeEndsTheProcess) {
  // The "threadsafe" style runs the death test in a freshly started test binary.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  setenv("HOME", "", 1);
  // "$" is escaped because the expected message is matched as a regular expression.
  EXPECT_EXIT(Lib_StartInstance("selvodp:x"), testing::ExitedWithCode(1),
              "Failed locating User's home directory : \\$HOME is not defined");
}

}  // namespace
}  // namespace palvine
