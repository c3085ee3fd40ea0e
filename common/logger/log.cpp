#include "common/logger/log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <mutex>

#include "common/utilities/data_folder.h"
#include "common/utilities/errors.h"
#include "common/utilities/file_io.h"

namespace palvine::log {
namespace {

struct LogState {
  std::mutex mutex;
  int fd = -1;
  bool opened = false;  // between Init and Close
  bool closed = false;  // after Close: lines take the standard-output fallback
  std::string moduleName;
};

// Never destroyed: a background task may still log during process exit.
LogState& State() {
  static LogState* state = new LogState();
  return *state;
}

std::string Timestamp(bool withMicroseconds) {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  tm local{};
  localtime_r(&now.tv_sec, &local);
  char buffer[64];
  if (withMicroseconds) {
    std::snprintf(buffer, sizeof buffer, "%04d/%02d/%02d %02d:%02d:%02d.%06ld ", local.tm_year + 1900,
                  local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec,
                  now.tv_nsec / 1000);
  } else {
    std::snprintf(buffer, sizeof buffer, "%04d/%02d/%02d %02d:%02d:%02d ", local.tm_year + 1900,
                  local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
  }
  return buffer;
}

std::string_view BaseName(std::string_view path) {
  auto slash = path.rfind('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

void EndLine(std::string& line) {
  if (line.empty() || line.back() != '\n') line.push_back('\n');
}

// Writes before Init go to standard error with the plain date-and-time prefix.
void WritePlainToStderr(std::string_view composed) {
  std::string line = Timestamp(false);
  line.append(composed);
  EndLine(line);
  WriteAll(STDERR_FILENO, line);
}

}  // namespace

std::string Outside(std::string_view text, size_t limit) {
  size_t kept = std::min(text.size(), limit);
  // Never cut inside a UTF-8 sequence.
  while (kept < text.size() && kept > 0 && (static_cast<unsigned char>(text[kept]) & 0xC0) == 0x80) --kept;
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(kept + 16);
  for (size_t i = 0; i < kept; ++i) {
    auto c = static_cast<unsigned char>(text[i]);
    // C1 controls in their UTF-8 form (U+0080..U+009F) act as terminal escapes too.
    bool c1 = c == 0xC2 && i + 1 < kept && static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
              static_cast<unsigned char>(text[i + 1]) <= 0x9F;
    if (c == '\n') {
      out.append("\\n");
    } else if (c == '\r') {
      out.append("\\r");
    } else if (c == '\t') {
      out.append("\\t");
    } else if (c < 0x20 || c == 0x7F) {
      out.append("\\x").push_back(kHex[c >> 4]);
      out.push_back(kHex[c & 0xF]);
    } else if (c1) {
      auto next = static_cast<unsigned char>(text[++i]);
      out.append("\\u00").push_back(kHex[next >> 4]);
      out.push_back(kHex[next & 0xF]);
    } else {
      out.push_back(static_cast<char>(c));
    }
  }
  if (kept < text.size()) out.append(kOutsideTextCut).append(std::to_string(text.size() - kept)).append(")");
  return out;
}

std::string_view LevelName(long long level) {
  if (level == 0) return kInfo;
  if (level == 1) return kWarn;
  return kError;
}

void Write(std::string_view level, std::string_view message, SourceLocation where) {
  std::string composed;
  composed.reserve(message.size() + 8);
  composed.append("[").append(level).append("]:").append(message);

  LogState& state = State();
  std::lock_guard lock(state.mutex);
  if (!state.opened && !state.closed) {
    WritePlainToStderr(composed);
    return;
  }
  if (state.fd >= 0) {
    std::string line = Timestamp(true);
    line.append(BaseName(where.file_name())).append(":").append(std::to_string(where.line())).append(": ");
    line.append(composed);
    EndLine(line);
    if (WriteAll(state.fd, line)) return;
  }
  composed.push_back('\n');
  WriteAll(STDOUT_FILENO, composed);
}

void Info(std::string_view message, SourceLocation where) { Write(kInfo, message, where); }
void Warn(std::string_view message, SourceLocation where) { Write(kWarn, message, where); }
void Error(std::string_view message, SourceLocation where) { Write(kError, message, where); }

void Init(std::string_view name, std::string_view folder) {
  LogState& state = State();
  std::string path = std::string(folder) + "/" + std::string(name) + ".log";
  std::string backup = path + ".old";

  // The folder is made the user's alone before anything in it is opened, and
  // a log another user made or can write is set aside: a descriptor opened
  // on it earlier must not see a line of this run.
  bool madePrivate = SecureExistingFolder(std::string(folder)) == FolderState::kMadePrivate;
  std::string setAside = SetAsideUntrustedFile(path);

  struct stat info {};
  if (::lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && info.st_size > kRotateAbove) {
    if (::unlink(backup.c_str()) != 0) WritePlainToStderr("[INFO]:" + std::string(kErrorRemoving) + backup);
    if (::rename(path.c_str(), backup.c_str()) != 0)
      WritePlainToStderr("[ERRO]:" + std::string(kErrorRenaming) + path);
  }

  // Never through a planted link, never blocked on a FIFO.
  std::string cause;
  int fd = OpenOwnDataFile(path, O_RDWR | O_APPEND | O_CREAT, 0600, cause, &setAside);
  if (fd < 0) {
    WritePlainToStderr(std::string(kErrorOpening) + cause);
    std::_Exit(1);
  }
  {
    std::lock_guard lock(state.mutex);
    if (state.fd >= 0) ::close(state.fd);
    state.fd = fd;
    state.opened = true;
    state.closed = false;
    state.moduleName = std::string(name);
  }
  Info(kStartBanner);
  Info(std::string(kInitializing) + state.moduleName);
  if (madePrivate) Warn(std::string(kDataFolderRestricted) + std::string(folder));
  if (!setAside.empty()) Warn(std::string(kUntrustedSetAside) + setAside);
}

void Close() {
  LogState& state = State();
  std::string name;
  {
    std::lock_guard lock(state.mutex);
    name = state.moduleName;
  }
  Info(std::string(kClosing) + name);
  Info(kStopBanner);
  int result = 0;
  {
    std::lock_guard lock(state.mutex);
    if (state.fd >= 0) result = ::close(state.fd);
    // Forget the descriptor: its number may be reused by any later open.
    state.fd = -1;
    state.opened = false;
    state.closed = true;
  }
  if (result != 0) Error(kErrorClosing);
}

}  // namespace palvine::log
