#pragma once
// The shared operation result, the published progress status of an add or
// refresh, and the engine-wide operation lock.

#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace palvine {

inline constexpr std::string_view kStatusSetLog = "Profile Add Status set to : ";
inline constexpr std::string_view kStatusEncodeFailed = "Error - Profile Adding Status : ";
inline constexpr std::string_view kStepDone = "Done\n";
inline constexpr std::string_view kStepFailed = "Failed\n";

// `DisplayProfileOperationFormat`. `error` holds the failing step's message;
// the documents write it as {} (a plain message) or null when absent.
struct DisplayProfileOperationFormat {
  bool result = false;
  std::string detail;
  std::optional<std::string> error;
};

// Indented document in the interface style.
std::string EncodeOperationResult(const DisplayProfileOperationFormat& record);

// The operation result of the running (or last) operation. Only the operation
// that holds the operation lock touches it.
DisplayProfileOperationFormat& LastOperationResult();
void ResetOperationResult();

// Publishes `code` with a copy of the operation result; returns `code`.
int64_t setProfileAddStatus(int64_t code);
// Code 0 with a cleared status record (start of an add).
void ResetProfileAddStatus();
int64_t ProfileAddStatusPercent();
std::string ProfileAddStatusDetail();
// Code and record as published together (for tests and the window's poller).
void ReadProfileAddStatus(int64_t& code, DisplayProfileOperationFormat& record);

std::atomic<bool>& ProfileAuthFailed();

// The working profile's re-authentication URL, published with the status
// whenever the working profile's endpoints change, so a poller never reads
// the working profile while an operation rewrites it.
void PublishFailedUrl(const std::string& url);
std::string PublishedFailedUrl();

// The data folder's file whose lock every profile operation holds, across
// the user's engine processes.
inline constexpr std::string_view kOperationLockFileName = "operations.lock";
// ERRO + cause: the operation runs without holding off other processes.
inline constexpr std::string_view kOperationLockNotTaken = "Operation lock of other processes not taken : ";

// The process's own part of the operation lock.
std::mutex& OperationLock();

// Held for the whole of every add, refresh, delete, credential list and
// revocation, so two profile operations never overlap: the process's mutex,
// then an exclusive lock on the data folder's operations.lock, so that another
// engine process of the user waits as well. The kernel drops the file lock
// when its holder dies, so a file left behind blocks nobody.
class OperationGuard {
 public:
  OperationGuard();
  ~OperationGuard();
  OperationGuard(const OperationGuard&) = delete;
  OperationGuard& operator=(const OperationGuard&) = delete;

 private:
  std::unique_lock<std::mutex> lock_;
  int fd_ = -1;
};

}  // namespace palvine
