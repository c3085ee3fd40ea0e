// The scripted fake engine the window tests run against.
#include <QtTest>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "fake_engine.h"
#include "palvine.h"

namespace {

// Takes an engine text and releases its block as the window must.
std::string Take(int64_t length, char* block) {
  // The text is copied up to its NUL before the block is freed, so the returned string outlives
  // the engine's block.
  std::string text(block, block + std::strlen(block));
  // The reported length must equal the byte count; on a mismatch the block is still freed and a
  // marker holding the reported length is returned, so a QCOMPARE failure shows both values.
  const bool lengthMatches = length == static_cast<int64_t>(text.size());
  std::free(block);
  return lengthMatches ? text : "<length " + std::to_string(length) + " for " + text + ">";
}

// The caller's out-pointer receives a new block, and Take frees it, so leak checks stay quiet.
std::string ProfileList() {
  char* out = nullptr;
  const int64_t length = Lib_ProfileList(&out);
  return Take(length, out);
}

}  // namespace

class FakeEngineTest : public QObject {
  Q_OBJECT

  std::vector<std::string> failures_;

 private slots:
  // Each test starts from an empty script and log, with a handler that collects misuse messages in
  // failures_ instead of aborting, so tests can compare them.
  void init() {
    fake_engine::Reset();
    failures_.clear();
    fake_engine::SetFailureHandler([this](const std::string& message) { failures_.push_back(message); });
  }

  // Passing nullptr puts back the default handler that prints and aborts, which
  // misuseEndsTheProcess relies on.
  void cleanup() { fake_engine::SetFailureHandler(nullptr); }

  void textsComeInNewBlocks() {
    // An unscripted Lib_ProfileList answers an empty list: count 0 and profiles null.
    QCOMPARE(ProfileList(), std::string("{\n  \"count\": 0,\n  \"profiles\": null\n }"));

    fake_engine::SetText("Lib_ProfileList", "standing");
    // Queued answers come first, once each and in order; the standing text then answers every
    // later call.
    fake_engine::QueueText("Lib_ProfileList", "first");
    fake_engine::QueueText("Lib_ProfileList", "second");
    QCOMPARE(ProfileList(), std::string("first"));
    QCOMPARE(ProfileList(), std::string("second"));
    QCOMPARE(ProfileList(), std::string("standing"));
    QCOMPARE(ProfileList(), std::string("standing"));

    // Lengths count bytes; an empty answer is a block holding only the NUL.
    fake_engine::SetText("Lib_ProfileAddStatusDetail", "Gr\xc3\xbc\xc3\x9f" "e");
    char* out = nullptr;
    // The length counts bytes, not characters: G, r, two bytes, two bytes, e gives 7.
    QCOMPARE(Lib_ProfileAddStatusDetail(&out), int64_t(7));
    std::free(out);
    out = nullptr;
    // An unscripted text function returns length 0 with a real block holding only the NUL, never a
    // null pointer.
    QCOMPARE(Lib_GetParamsFilePath(&out), int64_t(0));
    QVERIFY(out != nullptr);
    QCOMPARE(out[0], '\0');
    std::free(out);
    QVERIFY(failures_.empty());
  }

  void numbersAndFlags() {
    QVERIFY(Lib_LogInit("ui", "/tmp"));  // a fresh engine's log starts
    QCOMPARE(Lib_ProfileCount(), int64_t(0));
    // An unscripted flag function answers false.
    QVERIFY(!Lib_RevokeCurrentProfile(0, true));
    fake_engine::SetNumber("Lib_ProfileCount", 3);
    fake_engine::QueueNumber("Lib_ProfileCount", 7);
    // The queued 7 is used once, then the standing 3 answers.
    QCOMPARE(Lib_ProfileCount(), int64_t(7));
    QCOMPARE(Lib_ProfileCount(), int64_t(3));
    fake_engine::SetNumber("Lib_RevokeCurrentProfile", 1);
    QVERIFY(Lib_RevokeCurrentProfile(0, true));
    fake_engine::SetNumber("Lib_StartInstance", 1);
    QCOMPARE(Lib_StartInstance(""), int64_t(1));
    fake_engine::SetNumber("Lib_LogInit", 0);
    QVERIFY(!Lib_LogInit("ui", "/tmp"));
  }

  void callLogHoldsArgumentsAndThread() {
    std::thread::id worker;
    std::thread thread([&worker] {
      worker = std::this_thread::get_id();
      char* out = nullptr;
      // The comma expression calls the function and then frees the block it filled; only the
      // integer and the text appear in the log, not the out-pointer.
      std::free((Lib_RevokeCertificate(2, "device-\xc3\xa9", &out), out));
    });
    // join() makes the worker's id, written on that thread, visible here.
    thread.join();
    Lib_Log("mainwindow", 42, "Main Window is closed, Exiting", 0);
    Lib_RevokeCurrentProfile(-1, false);

    const std::vector<fake_engine::Call> calls = fake_engine::Calls();
    // Calls from both threads land in one log, in call order.
    QCOMPARE(calls.size(), size_t(3));
    QCOMPARE(calls[0].function, std::string("Lib_RevokeCertificate"));
    QCOMPARE(calls[0].arguments, (std::vector<std::string>{"2", "device-\xc3\xa9"}));
    QVERIFY(calls[0].thread == worker);
    QVERIFY(calls[0].thread != std::this_thread::get_id());
    QCOMPARE(calls[1].arguments, (std::vector<std::string>{"mainwindow", "42", "Main Window is closed, Exiting", "0"}));
    QVERIFY(calls[1].thread == std::this_thread::get_id());
    // A negative integer is logged in decimal and a flag as "false".
    QCOMPARE(calls[2].arguments, (std::vector<std::string>{"-1", "false"}));
    QCOMPARE(fake_engine::CallsTo("Lib_Log").size(), size_t(1));
  }

  void heldCallWaitsUntilReleased() {
    // Hold comes before the call so that the worker's call waits inside the fake.
    fake_engine::Hold("Lib_ProfileDelete");
    fake_engine::SetText("Lib_ProfileDelete", "{\n  \"result\": true\n }");
    std::atomic<bool> returned{false};
    std::string answer;
    std::thread worker([&] {
      char* out = nullptr;
      const int64_t length = Lib_ProfileDelete(1, &out);
      answer = Take(length, out);
      returned = true;
    });
    // The held call is logged before it waits, so it counts here while it is still blocked.
    QVERIFY(fake_engine::WaitForCalls("Lib_ProfileDelete", 1));
    // This gives the worker time to return, which it must not do while held.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    QVERIFY(!returned);
    // Calls that are no profile operation go on meanwhile.
    Lib_Log("mainwindow", 1, "waiting", 0);
    QCOMPARE(Lib_ProfileAddStatusPercent(), int64_t(0));
    // Release lets the held call return its scripted text.
    fake_engine::Release("Lib_ProfileDelete");
    worker.join();
    QVERIFY(returned);
    QCOMPARE(answer, std::string("{\n  \"result\": true\n }"));
    QVERIFY(failures_.empty());
  }

  void overlappingProfileOperationsFail() {
    // Holding keeps Lib_SSCertificateList running, so the next profile operation on this thread
    // overlaps with it.
    fake_engine::Hold("Lib_SSCertificateList");
    std::thread worker([] {
      char* out = nullptr;
      std::free((Lib_SSCertificateList(0, &out), out));
    });
    QVERIFY(fake_engine::WaitForCalls("Lib_SSCertificateList", 1));
    // With the recording handler the misuse returns normally instead of ending the process.
    ProfileList();
    fake_engine::Release("Lib_SSCertificateList");
    worker.join();
    QCOMPARE(failures_, std::vector<std::string>{"Lib_ProfileList called while Lib_SSCertificateList runs"});

    // One after the other is fine.
    ProfileList();
    // Once the held call has returned, later profile operations no longer overlap.
    Lib_ProfileRefresh(0);
    QCOMPARE(failures_.size(), size_t(1));
  }

  void backgroundAddRunsUntilItsFinalCode() {
    fake_engine::QueueProgress({10, 20, -19});
    // This sets the code to 0 and starts the add; the queued codes 10, 20 and -19 then answer one
    // per status call.
    Lib_ProfileAddAsync("selvodp://provision?data=abc");
    QVERIFY(fake_engine::AddRunning());
    QCOMPARE(Lib_ProfileAddStatusPercent(), int64_t(10));
    Lib_ProfileCount();
    // The re-authentication page lies in the working profile too.
    char* page = nullptr;
    std::free((Lib_ProfileGetFailedUrl(&page), page));
    QCOMPARE(failures_, (std::vector<std::string>{
                            "Lib_ProfileCount called while the background add (Lib_ProfileAddAsync) runs",
                            "Lib_ProfileGetFailedUrl called while the background add (Lib_ProfileAddAsync) runs"}));
    QCOMPARE(Lib_ProfileAddStatusPercent(), int64_t(20));
    QVERIFY(fake_engine::AddRunning());
    // The negative code ends the add, so later profile operations are no misuse.
    QCOMPARE(Lib_ProfileAddStatusPercent(), int64_t(-19));
    QVERIFY(!fake_engine::AddRunning());
    // The last code answered stays once the queue is empty.
    QCOMPARE(Lib_ProfileAddStatusPercent(), int64_t(-19));
    Lib_ProfileCount();
    std::free((Lib_ProfileGetFailedUrl(&page), page));
    QCOMPARE(failures_.size(), size_t(2));

    Lib_ProfileAddAsync("selvodp://provision?data=abc");
    QCOMPARE(Lib_ProfileAddStatusPercent(), int64_t(0));
    // Setting 100 ends the add without any status call.
    fake_engine::SetProgress(100);
    QVERIFY(!fake_engine::AddRunning());
    QCOMPARE(fake_engine::CallsTo("Lib_ProfileAddAsync")[0].arguments,
             std::vector<std::string>{"selvodp://provision?data=abc"});
  }

  void nullTextFails() {
    // A null text is reported and the call returns; the message names the function.
    Lib_Log("mainwindow", 1, nullptr, 2);
    QCOMPARE(failures_, std::vector<std::string>{"null text passed to Lib_Log"});
  }

  // Without a handler of its own, a test process ends at the first misuse.
  void misuseEndsTheProcess() {
    fake_engine::SetFailureHandler(nullptr);
    // The default handler aborts, so the misuse runs in a child process and only the child dies.
    const pid_t child = fork();
    if (child == 0) {
      // Sending stderr to /dev/null hides the message that the default handler prints.
      const int devnull = ::open("/dev/null", O_WRONLY);
      ::dup2(devnull, STDERR_FILENO);
      Lib_ProfileAddAsync("selvodp:x");
      // This is misuse while the add runs, so the child aborts before _exit(0); a child that exits
      // normally fails the WIFSIGNALED check.
      Lib_ProfileCount();
      ::_exit(0);
    }
    QVERIFY(child > 0);
    int status = 0;
    QCOMPARE(::waitpid(child, &status, 0), child);
    QVERIFY(WIFSIGNALED(status));
    QCOMPARE(WTERMSIG(status), SIGABRT);
  }
};

QTEST_GUILESS_MAIN(FakeEngineTest)
#include "fake_engine_test.moc"
