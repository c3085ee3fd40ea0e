/*
 * Converts between Time (Unix seconds, nanoseconds and an offset east of UTC) and RFC 3339 text.
 * It uses day counts from DaysFromCivil and CivilFromDays, which work in 400-year eras of 146097
 * days starting on March 1. Formatting shifts the instant by the offset and splits it into days
 * and seconds of the day. Parsing checks every field, then subtracts the offset to get UTC
 * seconds. Now reads the real-time clock together with the local offset.
 */
#include "common/utilities/rfc3339.h"

#include <cstdio>
#include <ctime>

namespace palvine {

int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d) {
  // Counts January and February in the previous year, so a leap day falls at the end of the
  // shifted year.
  y -= m <= 2;
  // Floor division, so that years -400 through -1 fall in era -1.
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  // Day of the year counted from March 1: March gives 0, and January (9 months on) gives
  // (153*10+2)/5 = 306.
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // 719468 is the number of days from 0000-03-01 to 1970-01-01. For 1970-01-01, era 4 gives 584388
  // and doe 135080, and 584388 + 135080 - 719468 = 0.
  return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

void CivilFromDays(int64_t z, int64_t& year, unsigned& month, unsigned& day) {
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  // Removes the leap days inside the era before dividing by 365; the /146096 term handles the
  // era's last day.
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t y = static_cast<int64_t>(yoe) + era * 400;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  day = doy - (153 * mp + 2) / 5 + 1;
  month = mp < 10 ? mp + 3 : mp - 9;
  // Back to a January-based year: months 1 and 2 belong to the next year.
  year = y + (month <= 2);
}

Time Time::Now() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  tm local{};
  localtime_r(&now.tv_sec, &local);
  Time t;
  t.unixSeconds = now.tv_sec;
  t.nanoseconds = static_cast<int32_t>(now.tv_nsec);
  // tm_gmtoff is the local offset in effect at this instant, daylight saving included.
  t.offsetSeconds = static_cast<int32_t>(local.tm_gmtoff);
  return t;
}

Time Time::NowUtc() { return Now().InUtc(); }

namespace {

std::string FormatBase(const Time& time, bool withFraction) {
  int64_t local = time.unixSeconds + time.offsetSeconds;
  // Dividing rounds toward zero, so a negative remainder is moved into the previous day: -1 gives
  // day -1 at 86399 s, which is 1969-12-31T23:59:59.
  int64_t days = local / 86400;
  int64_t secondsOfDay = local % 86400;
  if (secondsOfDay < 0) {
    secondsOfDay += 86400;
    days -= 1;
  }
  int64_t year;
  unsigned month, day;
  CivilFromDays(days, year, month, day);
  char buffer[80];
  std::snprintf(buffer, sizeof buffer, "%04lld-%02u-%02uT%02lld:%02lld:%02lld", static_cast<long long>(year), month,
                day, static_cast<long long>(secondsOfDay / 3600), static_cast<long long>(secondsOfDay / 60 % 60),
                static_cast<long long>(secondsOfDay % 60));
  std::string out = buffer;
  if (withFraction && time.nanoseconds != 0) {
    char fraction[16];
    std::snprintf(fraction, sizeof fraction, ".%09d", time.nanoseconds);
    std::string f = fraction;
    while (f.back() == '0') f.pop_back();
    out += f;
  }
  if (time.offsetSeconds == 0) {
    out += 'Z';
  } else {
    int32_t offset = time.offsetSeconds;
    char sign = offset < 0 ? '-' : '+';
    if (offset < 0) offset = -offset;
    // Minutes only, with any leftover seconds dropped: -19800 gives "-05:30".
    std::snprintf(buffer, sizeof buffer, "%c%02d:%02d", sign, offset / 3600, offset / 60 % 60);
    out += buffer;
  }
  return out;
}

bool Digits(std::string_view text, size_t at, size_t count, int64_t& value) {
  // Fails, rather than reading past the end, when fewer than `count` bytes remain.
  if (at + count > text.size()) return false;
  value = 0;
  for (size_t i = at; i < at + count; ++i) {
    char c = text[i];
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
  }
  return true;
}

}  // namespace

std::string FormatRfc3339(const Time& time) { return FormatBase(time, true); }
std::string FormatRfc3339Seconds(const Time& time) { return FormatBase(time, false); }

bool ParseRfc3339(std::string_view text, Time& out) {
  int64_t year, month, day, hour, minute, second;
  // 20 bytes is the shortest valid form, 19 for the date and time plus "Z"; the year is read
  // before the length check only because Digits checks its own bounds.
  if (!Digits(text, 0, 4, year) || text.size() < 20 || text[4] != '-' || !Digits(text, 5, 2, month) ||
      text[7] != '-' || !Digits(text, 8, 2, day) || (text[10] != 'T' && text[10] != 't') ||
      !Digits(text, 11, 2, hour) || text[13] != ':' || !Digits(text, 14, 2, minute) || text[16] != ':' ||
      !Digits(text, 17, 2, second))
    return false;
  // Hour 24 and second 60 are refused.
  if (month < 1 || month > 12 || day < 1 || hour > 23 || minute > 59 || second > 59) return false;
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  // Gregorian leap years: 2000 gets February 29 and 1900 does not.
  if (day > kDays[month - 1] + (month == 2 && leap ? 1 : 0)) return false;

  size_t at = 19;
  int32_t nanos = 0;
  if (at < text.size() && text[at] == '.') {
    ++at;
    size_t start = at;
    int64_t scale = 100000000;
    while (at < text.size() && text[at] >= '0' && text[at] <= '9') {
      // Digits past the ninth are read but ignored: ".1234567891" gives 123456789 ns.
      if (scale > 0) {
        nanos += static_cast<int32_t>((text[at] - '0') * scale);
        scale /= 10;
      }
      ++at;
    }
    if (at == start) return false;
  }
  if (at >= text.size()) return false;
  int32_t offset = 0;
  if (text[at] == 'Z' || text[at] == 'z') {
    ++at;
  } else if (text[at] == '+' || text[at] == '-') {
    int64_t oh, om;
    // The offset must be exactly "+HH:MM" or "-HH:MM".
    if (!Digits(text, at + 1, 2, oh) || at + 3 >= text.size() || text[at + 3] != ':' || !Digits(text, at + 4, 2, om))
      return false;
    if (oh > 23 || om > 59) return false;
    offset = static_cast<int32_t>(oh * 3600 + om * 60);
    if (text[at] == '-') offset = -offset;
    at += 6;
  } else {
    return false;
  }
  if (at != text.size()) return false;

  int64_t days = DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day));
  // The offset is subtracted: 12:00+02:00 is stored as 10:00 UTC.
  out.unixSeconds = days * 86400 + hour * 3600 + minute * 60 + second - offset;
  out.nanoseconds = nanos;
  out.offsetSeconds = offset;
  return true;
}

}  // namespace palvine
