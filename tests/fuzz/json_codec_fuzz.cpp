// The JSON codec: any parsed document written in either style parses back to
// the same document, and its text settles after one round; any byte string
// escapes into a JSON string that parses.
#include "common/utilities/json_codec.h"
#include "tests/fuzz/fuzz_support.h"

using namespace palvine;

namespace {

std::string Write(const json::Json& doc, json::Style style) {
  json::Writer w(style);
  w.Value(doc);
  return w.Text();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text = fuzz::Text(data, size);

  json::Json escaped;
  std::string error;
  FUZZ_CHECK(json::Parse(json::Escape(text), escaped, error));
  FUZZ_CHECK(escaped.is_string());
  // Only bytes of broken UTF-8 are replaced; what survives escapes to itself.
  const auto& unescaped = escaped.get_ref<const json::SecureString&>();
  std::string_view kept(unescaped.data(), unescaped.size());
  bool ascii = true;
  for (char c : text) ascii = ascii && static_cast<unsigned char>(c) < 0x80;
  if (ascii) FUZZ_CHECK(kept == text);
  json::Json twice;
  FUZZ_CHECK(json::Parse(json::Escape(kept), twice, error) && twice == escaped);

  json::Json doc;
  if (!json::Parse(text, doc, error)) {
    FUZZ_CHECK(!error.empty());
    FUZZ_CHECK(doc.is_null());
    return 0;
  }
  for (json::Style style : {json::Style::Compact, json::Style::Indented}) {
    std::string written = Write(doc, style);
    json::Json again;
    FUZZ_CHECK(json::Parse(written, again, error));
    FUZZ_CHECK(again == doc);
    // A float minus zero is written "-0", which reads back as the integer 0
    // (equal, but written "0"); from the second writing on the text is fixed.
    std::string rewritten = Write(again, style);
    json::Json third;
    FUZZ_CHECK(json::Parse(rewritten, third, error) && third == doc);
    FUZZ_CHECK(Write(third, style) == rewritten);
  }
  return 0;
}
