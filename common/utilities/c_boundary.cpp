#include "common/utilities/c_boundary.h"

#include <exception>

#include "common/logger/log.h"

namespace palvine {
namespace {

constexpr size_t kMaxCauseBytes = 200;

}  // namespace

void LogCaughtException(std::string_view where) noexcept {
  try {
    std::string cause = "unknown exception";
    try {
      throw;
    } catch (const std::exception& e) {
      cause = e.what();
    } catch (...) {
    }
    // A library's text may quote what it was reading.
    if (cause.size() > kMaxCauseBytes) cause.resize(kMaxCauseBytes);
    for (char& c : cause) {
      if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
    }
    log::Error(std::string(kUnexpectedFailure) + std::string(where) + ": " + cause);
  } catch (...) {
    // Nothing more can be done without memory.
  }
}

}  // namespace palvine
