#pragma once
// No exception crosses the C interface or ends the background add: the host
// program is not C++ and cannot catch one, so an unexpected one (an
// allocation that fails, a library that throws) becomes the call's failure
// value and an ERRO line.

#include <cstdint>
#include <string>
#include <string_view>

#include "common/utilities/out_text.h"

namespace palvine {

inline constexpr std::string_view kUnexpectedFailure = "Unexpected failure in ";

// Logs the exception being handled as ERRO kUnexpectedFailure + where + its
// text (bounded, control bytes replaced). Never throws.
void LogCaughtException(std::string_view where) noexcept;

template <class R, class F>
R Guarded(std::string_view where, R failure, F&& body) noexcept {
  try {
    return body();
  } catch (...) {
    LogCaughtException(where);
    return failure;
  }
}

template <class F>
void Guarded(std::string_view where, F&& body) noexcept {
  try {
    body();
  } catch (...) {
    LogCaughtException(where);
  }
}

// A text result: on an exception the caller gets an empty text.
template <class F>
int64_t GuardedText(std::string_view where, char** out, F&& text) noexcept {
  std::string value;
  try {
    value = text();
  } catch (...) {
    LogCaughtException(where);
    value.clear();
  }
  return OutText(value, out);
}

}  // namespace palvine
