#pragma once
// Shared pieces of the fuzz targets. Every target defines only
// LLVMFuzzerTestOneInput; fuzz_support.cpp sets the process up once.

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace palvine::fuzz {

inline std::string_view Text(const uint8_t* data, size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

// Ends the run as a crash that libFuzzer records with its input.
[[noreturn]] void Fail(const char* condition, const char* file, int line);

}  // namespace palvine::fuzz

// A property every input must keep; a broken one is reported like a crash.
#define FUZZ_CHECK(condition) \
  ((condition) ? static_cast<void>(0) : ::palvine::fuzz::Fail(#condition, __FILE__, __LINE__))
