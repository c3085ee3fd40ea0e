// RFC 3339 times as records carry them: an accepted text formats to a text
// that reads back to the same instant and offset, and formats the same again.
#include "common/utilities/rfc3339.h"
#include "tests/fuzz/fuzz_support.h"

using namespace palvine;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Time parsed;
  if (!ParseRfc3339(fuzz::Text(data, size), parsed)) return 0;
  FUZZ_CHECK(parsed.nanoseconds >= 0 && parsed.nanoseconds <= 999999999);
  FUZZ_CHECK(parsed.offsetSeconds > -86400 && parsed.offsetSeconds < 86400);

  std::string text = FormatRfc3339(parsed);
  Time again;
  FUZZ_CHECK(ParseRfc3339(text, again));
  FUZZ_CHECK(again == parsed);
  FUZZ_CHECK(FormatRfc3339(again) == text);

  Time seconds;
  FUZZ_CHECK(ParseRfc3339(FormatRfc3339Seconds(parsed), seconds));
  FUZZ_CHECK(seconds.unixSeconds == parsed.unixSeconds && seconds.nanoseconds == 0);
  return 0;
}
