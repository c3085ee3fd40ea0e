#pragma once
// An instant with its UTC offset, as RFC 3339 text carries it. Civil dates are
// converted by hand because timegm cannot represent the year-1 zero time.

#include <cstdint>
#include <string>
#include <string_view>

namespace palvine {

struct Time {
  static constexpr int64_t kZeroUnixSeconds = -62135596800;  // 0001-01-01T00:00:00Z

  int64_t unixSeconds = kZeroUnixSeconds;
  int32_t nanoseconds = 0;    // 0..999,999,999
  int32_t offsetSeconds = 0;  // east of UTC

  bool IsZero() const { return unixSeconds == kZeroUnixSeconds && nanoseconds == 0; }
  // Same instant, whatever the offset.
  bool SameInstant(const Time& other) const {
    return unixSeconds == other.unixSeconds && nanoseconds == other.nanoseconds;
  }
  bool Before(const Time& other) const {
    return unixSeconds < other.unixSeconds ||
           (unixSeconds == other.unixSeconds && nanoseconds < other.nanoseconds);
  }
  bool operator==(const Time&) const = default;

  static Time Now();     // with the local offset
  static Time NowUtc();  // offset 0
  Time InUtc() const {
    Time t = *this;
    t.offsetSeconds = 0;
    return t;
  }
};

// "2006-01-02T15:04:05.999999999Z07:00": fraction only when non-zero, trailing
// zeros dropped, "Z" for a zero offset.
std::string FormatRfc3339(const Time& time);
// Seconds only, no fraction (used for event times).
std::string FormatRfc3339Seconds(const Time& time);
// Accepts "YYYY-MM-DDTHH:MM:SS[.fraction](Z|+HH:MM|-HH:MM)".
bool ParseRfc3339(std::string_view text, Time& out);

// Days since 1970-01-01 of a proleptic Gregorian date, and back.
int64_t DaysFromCivil(int64_t year, unsigned month, unsigned day);
void CivilFromDays(int64_t days, int64_t& year, unsigned& month, unsigned& day);

}  // namespace palvine
