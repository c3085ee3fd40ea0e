#pragma once
// The process's peak resident memory, for tests that bound what a hostile
// peer can make the engine hold.

#include <cstdint>

namespace palvine::test {

// Sanitizer builds keep shadow memory and quarantines, so a bound on
// resident memory only means something without them.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
inline constexpr bool kMemoryIsMeasurable = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
inline constexpr bool kMemoryIsMeasurable = false;
#else
inline constexpr bool kMemoryIsMeasurable = true;
#endif
#else
inline constexpr bool kMemoryIsMeasurable = true;
#endif

inline constexpr int64_t kMiB = 1 << 20;

// Starts a new peak at the current resident size (Linux clear_refs).
void ResetPeakResident();
// The peak resident size since the last reset, in bytes (VmHWM).
int64_t PeakResident();

}  // namespace palvine::test
