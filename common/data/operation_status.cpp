/*
 * Holds the process-wide state of profile operations: the running operation's result, a published
 * copy of it with a progress code, an authentication-failure flag, the re-authentication URL and
 * the operation lock. An operation writes LastOperationResult while it holds the operation lock.
 * setProfileAddStatus then snapshots that result together with the code, and other threads read
 * only the snapshot, under the status mutex. Each singleton is allocated once and never freed.
 */
#include "common/data/operation_status.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

#include "common/logger/log.h"
#include "common/utilities/c_boundary.h"
#include "common/utilities/data_folder.h"
#include "common/utilities/errors.h"
#include "common/utilities/unique_fd.h"
#include "common/utilities/json_codec.h"

namespace palvine {
namespace {

// percent, status and failedUrl are read and written only while lock is held.
struct StatusState {
  std::mutex lock;  // profileAddStatusLock
  int64_t percent = 0;
  DisplayProfileOperationFormat status;
  std::string failedUrl;
};

// Engine-wide state lives for the whole process: a background add may still
// publish while the process exits.
StatusState& Status() {
  static StatusState* state = new StatusState();
  return *state;
}

}  // namespace

std::string EncodeOperationResult(const DisplayProfileOperationFormat& record) {
  json::Writer writer(json::Style::Indented);
  // Only whether error is present gets encoded: any message, whatever its text, becomes an empty
  // object.
  writer.BeginObject().Field("result", record.result).Field("detail", record.detail).Key("error");
  if (record.error.has_value()) {
    writer.EmptyObject();
  } else {
    writer.Null();
  }
  writer.EndObject();
  return writer.Text();
}

DisplayProfileOperationFormat& LastOperationResult() {
  static DisplayProfileOperationFormat* result = new DisplayProfileOperationFormat();
  return *result;
}

void ResetOperationResult() { LastOperationResult() = DisplayProfileOperationFormat(); }

int64_t setProfileAddStatus(int64_t code) {
  StatusState& state = Status();
  {
    std::lock_guard guard(state.lock);
    state.percent = code;
    // Copying under the same lock as the code lets readers get a code and record that were
    // published together; the log line is written after the lock is released.
    state.status = LastOperationResult();
  }
  log::Info(std::string(kStatusSetLog) + std::to_string(code));
  return code;
}

void ResetProfileAddStatus() {
  StatusState& state = Status();
  {
    std::lock_guard guard(state.lock);
    state.percent = 0;
    // Only the published copy is cleared; LastOperationResult keeps its contents until
    // ResetOperationResult.
    state.status = DisplayProfileOperationFormat();
  }
  log::Info(std::string(kStatusSetLog) + "0");
}

int64_t ProfileAddStatusPercent() {
  StatusState& state = Status();
  std::lock_guard guard(state.lock);
  return state.percent;
}

void ReadProfileAddStatus(int64_t& code, DisplayProfileOperationFormat& record) {
  StatusState& state = Status();
  std::lock_guard guard(state.lock);
  code = state.percent;
  record = state.status;
}

std::string ProfileAddStatusDetail() {
  DisplayProfileOperationFormat copy;
  {
    StatusState& state = Status();
    std::lock_guard guard(state.lock);
    // Encoding works on the copy after the lock is released, so it never delays a publisher.
    copy = state.status;
  }
  return EncodeOperationResult(copy);
}

std::atomic<bool>& ProfileAuthFailed() {
  static std::atomic<bool>* flag = new std::atomic<bool>(false);
  return *flag;
}

void PublishFailedUrl(const std::string& url) {
  StatusState& state = Status();
  std::lock_guard guard(state.lock);
  state.failedUrl = url;
}

std::string PublishedFailedUrl() {
  StatusState& state = Status();
  std::lock_guard guard(state.lock);
  return state.failedUrl;
}

std::mutex& OperationLock() {
  static std::mutex* lock = new std::mutex();
  return *lock;
}

// lock_ takes the process mutex here, before the file lock. The destructor body closes the file
// before lock_ releases the mutex, so the file lock lives inside the mutex.
OperationGuard::OperationGuard() : lock_(OperationLock()) {
  // Never throws: an operation that could not start would leave its caller
  // without a final status.
  fd_ = Guarded("the operation lock", -1, [] {
    std::string path = GetUserDataFolder(kOperationLockFileName);
    std::string cause;
    UniqueFd fd(OpenOwnDataFile(path, O_RDWR | O_CREAT, 0600, cause));
    if (fd) {
      int result;
      do {
        // flock is retried whenever a signal interrupts the wait.
        result = ::flock(fd.get(), LOCK_EX);
      } while (result != 0 && errno == EINTR);
      // release hands the descriptor to fd_; on the other paths UniqueFd closes it.
      if (result == 0) return fd.release();
      cause = SystemErrorText("lock", path, errno);
    }
    // Refusing every operation over a broken lock file would leave the user
    // stuck; the process's own mutex still orders its operations.
    log::Error(std::string(kOperationLockNotTaken) + cause);
    return -1;
  });
}

OperationGuard::~OperationGuard() {
  // fd_ of -1 marks a guard holding only the process mutex.
  if (fd_ >= 0) ::close(fd_);
}

}  // namespace palvine
