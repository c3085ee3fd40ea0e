/*
 * Implements the engine's C entry points in-process for the UI tests, so the window can be driven
 * without a real engine. Every extern "C" function builds an Entry, which logs the call into one
 * shared State, checks that no two profile operations (or a profile operation and a background
 * add) run at once, and then blocks while the test holds that function's name. The answer comes
 * from a queued value for that function if one is left, otherwise from its standing value. The
 * test-facing functions (Set/Queue, Hold/Release, WaitForCalls, Calls) change or read that same
 * State under its one mutex. A background add counts as running from Lib_ProfileAddAsync until a
 * final progress code is set or polled.
 */
#include "fake_engine.h"

#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <set>

#include "palvine.h"

namespace fake_engine {
namespace {

// The engine's answer for an empty profile store.
constexpr char kEmptyProfileList[] = "{\n  \"count\": 0,\n  \"profiles\": null\n }";

// The default failure handler; aborting ends the test process at once, so an overlap or a null
// string cannot pass unnoticed.
void AbortOnFailure(const std::string& message) {
  std::fprintf(stderr, "fake engine: %s\n", message.c_str());
  std::fflush(stderr);
  std::abort();
}

// Every field is guarded by mutex; changed is notified on each new call, on Release and on Reset,
// which wakes held callers and WaitForCalls.
struct State {
  std::mutex mutex;
  std::condition_variable changed;
  // std::less<> allows lookups by string_view without building a std::string, as Release's find
  // does.
  std::map<std::string, std::string, std::less<>> texts;
  // A queued answer is used once, in order, and wins over the standing one until its queue is
  // empty.
  std::map<std::string, std::deque<std::string>, std::less<>> queuedTexts;
  std::map<std::string, int64_t, std::less<>> numbers;
  std::map<std::string, std::deque<int64_t>, std::less<>> queuedNumbers;
  int64_t progress = 0;
  std::deque<int64_t> queuedProgress;
  bool addRunning = false;
  std::set<std::string, std::less<>> held;
  std::vector<Call> calls;
  std::vector<std::string> running;  // profile operations inside the engine now
  // Reset leaves failure and running untouched, so a custom handler and any operation still inside
  // the engine survive a reset.
  std::function<void(const std::string&)> failure = AbortOnFailure;

  State() { Reset(); }

  // Back to the standing answers of a fresh engine.
  void Reset() {
    texts.clear();
    queuedTexts.clear();
    numbers.clear();
    queuedNumbers.clear();
    progress = 0;
    queuedProgress.clear();
    addRunning = false;
    held.clear();
    calls.clear();
    // The standing answers of a fresh engine: an empty profile list, and Lib_LogInit reporting
    // success.
    texts["Lib_ProfileList"] = kEmptyProfileList;
    numbers["Lib_LogInit"] = 1;
  }
};

// A function-local static, built on first use, so calls from any thread share the one State.
State& S() {
  static State state;
  return state;
}

// Final codes end a background add: 100 or more means finished and a negative code means failed,
// while for example 99 still runs.
bool Terminal(int64_t code) { return code >= 100 || code < 0; }

void Fail(const std::string& message) {
  // The handler is copied under the lock but called outside it, so a handler that calls back into
  // the fake does not deadlock on the non-recursive mutex.
  std::function<void(const std::string&)> handler;
  {
    std::lock_guard lock(S().mutex);
    handler = S().failure;
  }
  handler(message);
}

std::string Text(const char* function, const char* text) {
  if (text == nullptr) {
    Fail(std::string("null text passed to ") + function);
    // If the handler returns, the call goes on with "<null>" recorded as its argument.
    return "<null>";
  }
  return text;
}

std::string Flag(bool value) { return value ? "true" : "false"; }

// One call into the fake engine: logged at once; a profile operation is
// checked against every other one running, then the call waits while held.
class Entry {
 public:
  Entry(const char* function, std::vector<std::string> arguments, bool profileOperation)
      : function_(function), profileOperation_(profileOperation) {
    State& s = S();
    std::string overlap;
    {
      std::unique_lock lock(s.mutex);
      // The call is logged before the hold wait below, so WaitForCalls sees a call that is still
      // held.
      s.calls.push_back({function_, std::move(arguments), std::this_thread::get_id()});
      if (profileOperation_) {
        if (!s.running.empty()) {
          // Only the first running operation is named; a running background add counts as an
          // overlap too.
          overlap = s.running.front();
        } else if (s.addRunning) {
          overlap = "the background add (Lib_ProfileAddAsync)";
        }
        // Pushed even when an overlap is found, so the destructor's erase always has an entry to
        // remove.
        s.running.push_back(function_);
      }
      s.changed.notify_all();
    }
    if (!overlap.empty()) Fail(function_ + " called while " + overlap + " runs");
    std::unique_lock lock(s.mutex);
    // Blocks while the function's name is in held; Release and Reset notify to end the wait.
    s.changed.wait(lock, [&] { return s.held.count(function_) == 0; });
  }

  ~Entry() {
    if (!profileOperation_) return;
    State& s = S();
    std::lock_guard lock(s.mutex);
    // Only the first matching name is removed, so two overlapping calls of the same function each
    // take one entry away.
    for (auto it = s.running.begin(); it != s.running.end(); ++it) {
      if (*it == function_) {
        s.running.erase(it);
        break;
      }
    }
  }

  Entry(const Entry&) = delete;
  Entry& operator=(const Entry&) = delete;

  // Takes the queued text, else the standing one, else an empty string. It returns the length, so
  // an empty answer gives a one-byte block holding only the terminator and returns 0. The block is
  // not freed here; it passes to the caller.
  int64_t Answer(char** out) const {
    std::string text;
    {
      State& s = S();
      std::lock_guard lock(s.mutex);
      auto queued = s.queuedTexts.find(function_);
      if (queued != s.queuedTexts.end() && !queued->second.empty()) {
        text = std::move(queued->second.front());
        queued->second.pop_front();
      } else if (auto standing = s.texts.find(function_); standing != s.texts.end()) {
        text = standing->second;
      }
    }
    char* block = static_cast<char*>(std::malloc(text.size() + 1));
    if (block == nullptr) std::abort();
    std::memcpy(block, text.data(), text.size());
    block[text.size()] = '\0';
    *out = block;
    return static_cast<int64_t>(text.size());
  }

  int64_t Number() const {
    State& s = S();
    std::lock_guard lock(s.mutex);
    auto queued = s.queuedNumbers.find(function_);
    if (queued != s.queuedNumbers.end() && !queued->second.empty()) {
      const int64_t value = queued->second.front();
      queued->second.pop_front();
      return value;
    }
    auto standing = s.numbers.find(function_);
    // With no answer set, numbers read 0, so the wrappers that return bool report false.
    return standing == s.numbers.end() ? 0 : standing->second;
  }

 private:
  std::string function_;
  bool profileOperation_;
};

}  // namespace

void Reset() {
  State& s = S();
  std::lock_guard lock(s.mutex);
  s.Reset();
  // Reset clears held, so waking every waiter lets held calls go on.
  s.changed.notify_all();
}

void SetText(std::string_view function, std::string text) {
  std::lock_guard lock(S().mutex);
  S().texts[std::string(function)] = std::move(text);
}

void QueueText(std::string_view function, std::string text) {
  std::lock_guard lock(S().mutex);
  S().queuedTexts[std::string(function)].push_back(std::move(text));
}

void SetNumber(std::string_view function, int64_t value) {
  std::lock_guard lock(S().mutex);
  S().numbers[std::string(function)] = value;
}

void QueueNumber(std::string_view function, int64_t value) {
  std::lock_guard lock(S().mutex);
  S().queuedNumbers[std::string(function)].push_back(value);
}

void SetProgress(int64_t code) {
  std::lock_guard lock(S().mutex);
  S().progress = code;
  // Setting a final code ends the background add in the same way a poll that reads it would.
  if (Terminal(code)) S().addRunning = false;
}

void QueueProgress(const std::vector<int64_t>& codes) {
  std::lock_guard lock(S().mutex);
  S().queuedProgress.insert(S().queuedProgress.end(), codes.begin(), codes.end());
}

bool AddRunning() {
  std::lock_guard lock(S().mutex);
  return S().addRunning;
}

void Hold(std::string_view function) {
  std::lock_guard lock(S().mutex);
  S().held.insert(std::string(function));
}

void Release(std::string_view function) {
  std::lock_guard lock(S().mutex);
  if (auto it = S().held.find(function); it != S().held.end()) S().held.erase(it);
  S().changed.notify_all();
}

// Counts every logged call of that name, held ones included. wait_for with a predicate returns
// false when the timeout passes before count is reached.
bool WaitForCalls(std::string_view function, size_t count, std::chrono::milliseconds timeout) {
  State& s = S();
  std::unique_lock lock(s.mutex);
  return s.changed.wait_for(lock, timeout, [&] {
    size_t seen = 0;
    for (const Call& call : s.calls) seen += call.function == function ? 1 : 0;
    return seen >= count;
  });
}

std::vector<Call> Calls() {
  std::lock_guard lock(S().mutex);
  return S().calls;
}

std::vector<Call> CallsTo(std::string_view function) {
  std::vector<Call> result;
  for (Call& call : Calls()) {
    if (call.function == function) result.push_back(std::move(call));
  }
  return result;
}

void SetFailureHandler(std::function<void(const std::string&)> handler) {
  std::lock_guard lock(S().mutex);
  // An empty handler brings back the aborting default.
  S().failure = handler ? std::move(handler) : AbortOnFailure;
}

}  // namespace fake_engine

using fake_engine::Entry;
using fake_engine::Flag;
using fake_engine::Text;

extern "C" {

int64_t Lib_ProfileList(char** out) {
  const Entry entry("Lib_ProfileList", {}, true);
  return entry.Answer(out);
}

int64_t Lib_SSCertificateList(int64_t index, char** out) {
  const Entry entry("Lib_SSCertificateList", {std::to_string(index)}, true);
  return entry.Answer(out);
}

int64_t Lib_ProfileCount(void) {
  const Entry entry("Lib_ProfileCount", {}, true);
  return entry.Number();
}

int64_t Lib_SendLogs(void) {
  const Entry entry("Lib_SendLogs", {}, false);
  return entry.Number();
}

int64_t Lib_ProfileAdd(const char* link, char** out) {
  const Entry entry("Lib_ProfileAdd", {Text("Lib_ProfileAdd", link)}, true);
  return entry.Answer(out);
}

void Lib_ProfileAddAsync(const char* link) {
  {
    // The scope ends the Entry before addRunning is set. The async call is checked as a profile
    // operation, then leaves running; later profile operations collide with addRunning instead.
    const Entry entry("Lib_ProfileAddAsync", {Text("Lib_ProfileAddAsync", link)}, true);
  }
  // The background add runs from here until its progress code is final.
  fake_engine::State& s = fake_engine::S();
  std::lock_guard lock(s.mutex);
  s.progress = 0;
  s.addRunning = true;
}

int64_t Lib_ProfileAddStatusPercent(void) {
  const Entry entry("Lib_ProfileAddStatusPercent", {}, false);
  fake_engine::State& s = fake_engine::S();
  std::lock_guard lock(s.mutex);
  // Each poll takes one queued code, and an empty queue repeats the last one. Queued {30, 100}
  // gives 30, then 100, then 100 again; the poll that reads 100 ends the add.
  if (!s.queuedProgress.empty()) {
    s.progress = s.queuedProgress.front();
    s.queuedProgress.pop_front();
  }
  if (fake_engine::Terminal(s.progress)) s.addRunning = false;
  return s.progress;
}

bool Lib_ProfileAddStatusAuthFailed(void) {
  const Entry entry("Lib_ProfileAddStatusAuthFailed", {}, false);
  return entry.Number() != 0;
}

bool Lib_RevokeCurrentProfile(int64_t index, bool revoked) {
  const Entry entry("Lib_RevokeCurrentProfile", {std::to_string(index), Flag(revoked)}, true);
  return entry.Number() != 0;
}

int64_t Lib_ProfileGetFailedUrl(char** out) {
  // Read from the working profile: a profile operation, allowed once the add
  // has published its final code.
  const Entry entry("Lib_ProfileGetFailedUrl", {}, true);
  return entry.Answer(out);
}

int64_t Lib_ProfileAddStatusDetail(char** out) {
  const Entry entry("Lib_ProfileAddStatusDetail", {}, false);
  return entry.Answer(out);
}

int64_t Lib_ProfileDelete(int64_t index, char** out) {
  const Entry entry("Lib_ProfileDelete", {std::to_string(index)}, true);
  return entry.Answer(out);
}

int64_t Lib_RevokeCertificate(int64_t index, const char* deviceIdentifier, char** out) {
  const Entry entry("Lib_RevokeCertificate",
                    {std::to_string(index), Text("Lib_RevokeCertificate", deviceIdentifier)}, true);
  return entry.Answer(out);
}

void Lib_ProfileRefresh(int64_t index) {
  // There is no answer to return: the call is only logged, checked for overlap and held.
  const Entry entry("Lib_ProfileRefresh", {std::to_string(index)}, true);
}

int64_t Lib_StartInstance(const char* argument) {
  const Entry entry("Lib_StartInstance", {Text("Lib_StartInstance", argument)}, false);
  return entry.Number();
}

void Lib_StopInstance(void) { const Entry entry("Lib_StopInstance", {}, false); }

int64_t Lib_GetInstancePrams(char** out) {
  const Entry entry("Lib_GetInstancePrams", {}, false);
  return entry.Answer(out);
}

int64_t Lib_GetParamsFilePath(char** out) {
  const Entry entry("Lib_GetParamsFilePath", {}, false);
  return entry.Answer(out);
}

bool Lib_LogInit(const char* componentName, const char* logFolder) {
  const Entry entry("Lib_LogInit",
                    {Text("Lib_LogInit", componentName), Text("Lib_LogInit", logFolder)}, false);
  return entry.Number() != 0;
}

void Lib_Log(const char* sourceFile, int64_t line, const char* message, int64_t level) {
  const Entry entry("Lib_Log",
                    {Text("Lib_Log", sourceFile), std::to_string(line), Text("Lib_Log", message),
                     std::to_string(level)},
                    false);
}

void Lib_LogClose(void) { const Entry entry("Lib_LogClose", {}, false); }

}  // extern "C"
