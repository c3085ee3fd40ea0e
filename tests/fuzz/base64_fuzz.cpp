// The three base64 readers on any text, and the writer on any bytes.
#include "common/utilities/base64.h"
#include "tests/fuzz/fuzz_support.h"

using namespace palvine;

namespace {

std::string WithoutLineBreaks(std::string_view text) {
  std::string out;
  for (char c : text)
    if (c != '\r' && c != '\n') out.push_back(c);
  return out;
}

std::string Unpadded(std::string text) {
  while (!text.empty() && text.back() == '=') text.pop_back();
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text = fuzz::Text(data, size);

  // Writing then reading gives the bytes back in every reader.
  std::string encoded = base64::EncodeStd(data, size);
  SecureBytes back;
  std::string error;
  FUZZ_CHECK(base64::DecodeStdStrict(encoded, back, error));
  FUZZ_CHECK(AsText(back) == text);
  FUZZ_CHECK(base64::DecodeStd(encoded, back) && AsText(back) == text);
  FUZZ_CHECK(base64::DecodeRawStd(Unpadded(encoded), back) && AsText(back) == text);

  SecureBytes lenient, strict, raw;
  size_t at = SIZE_MAX;
  if (base64::DecodeStd(text, lenient, &at)) {
    FUZZ_CHECK(base64::DecodeStd(base64::EncodeStd(lenient), back) && back == lenient);
  } else {
    FUZZ_CHECK(lenient.empty() && at <= size);
  }

  // The strict reader accepts only what the writer writes, line breaks aside.
  if (base64::DecodeStdStrict(text, strict, error)) {
    FUZZ_CHECK(base64::EncodeStd(strict) == WithoutLineBreaks(text));
    FUZZ_CHECK(strict == lenient);
  } else {
    FUZZ_CHECK(strict.empty() && error.starts_with(base64::kIllegalData));
  }

  at = SIZE_MAX;
  if (base64::DecodeRawStd(text, raw, &at)) {
    FUZZ_CHECK(base64::DecodeRawStd(Unpadded(base64::EncodeStd(raw)), back) && back == raw);
    FUZZ_CHECK(raw.size() == WithoutLineBreaks(text).size() * 3 / 4);
  } else {
    FUZZ_CHECK(raw.empty() && at < size);
  }
  return 0;
}
