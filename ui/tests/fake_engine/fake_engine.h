// A scripted stand-in for the engine behind lib/palvine.h, for window tests.
//
// Every Lib_ function is defined again here: it records the call (function,
// arguments as text, calling thread), answers from the script below, and
// hands every text out in a new malloc() block, so a block the window does not
// free shows up as a leak in the sanitizer build. Two profile operations that
// overlap (the engine would share its working profile between them) and a null
// input text are failures of the window under test: they end the test process
// unless a test installs its own failure handler.
#ifndef PALVINE_FAKE_ENGINE_H
#define PALVINE_FAKE_ENGINE_H

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace fake_engine {

struct Call {
  std::string function;                // "Lib_ProfileDelete"
  std::vector<std::string> arguments;  // integers in decimal, flags "true"/"false", texts as passed
  std::thread::id thread;
};

// Forgets the script, the call log and every hold; releases held calls.
void Reset();

// Answers of the text functions (Lib_ProfileList, Lib_SSCertificateList, ...):
// a queued answer is used once, in order, before the standing one.
void SetText(std::string_view function, std::string text);
void QueueText(std::string_view function, std::string text);

// Answers of the integer and flag functions (Lib_ProfileCount, Lib_SendLogs,
// Lib_StartInstance, Lib_RevokeCurrentProfile, Lib_LogInit,
// Lib_ProfileAddStatusAuthFailed); flags answer value != 0.
void SetNumber(std::string_view function, int64_t value);
void QueueNumber(std::string_view function, int64_t value);

// Lib_ProfileAddStatusPercent. Lib_ProfileAddAsync sets the code to 0 and
// starts the background add, which ends once the code is 100 or negative.
// Queued codes are answered one per call; the last one answered stays.
void SetProgress(int64_t code);
void QueueProgress(const std::vector<int64_t>& codes);
bool AddRunning();

// Calls to `function` made after Hold wait inside the fake engine (already
// logged, and counted as running) until Release.
void Hold(std::string_view function);
void Release(std::string_view function);
// Waits until `function` has been called at least `count` times in all.
bool WaitForCalls(std::string_view function, size_t count,
                  std::chrono::milliseconds timeout = std::chrono::seconds(5));

std::vector<Call> Calls();
std::vector<Call> CallsTo(std::string_view function);

// Receives the description of a misuse; the default prints it and aborts.
void SetFailureHandler(std::function<void(const std::string&)> handler);

}  // namespace fake_engine

#endif  // PALVINE_FAKE_ENGINE_H
