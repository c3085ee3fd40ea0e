// A decrypted store as the load reads it: the profile list, or the legacy
// normalisation of plain-text token fields. Whatever it accepts must write
// back to a text that reads as the same list.
#include "common/data/profile_store.h"
#include "tests/fuzz/fuzz_support.h"

using namespace palvine;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  SecureBytes plaintext(data, data + size);
  std::vector<PalvineProfile> profiles;
  if (!DecodeStorePlaintext(plaintext, profiles)) return 0;
  json::Writer writer;
  Write(writer, profiles);
  std::vector<PalvineProfile> again;
  FUZZ_CHECK(DecodeStorePlaintext(writer.TakeBytes(), again));
  FUZZ_CHECK(again == profiles);
  return 0;
}
