// The credential list: the service's answer through the decoder, then the
// reduction to the newest credential per device and its compact text, which
// must read back with every device at most once and newest first.
#include <set>

#include "common/credentials.h"
#include "common/data/engine_state.h"
#include "tests/fuzz/fuzz_support.h"

using namespace palvine;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  SecureBytes body(data, data + size);
  Certificates record;
  std::string error;
  if (!jsonBytesToCertificateData(body, record, error)) return 0;
  Engine().certificateData = record;
  std::string text;
  if (!GetMostRecentCertificatesJSON(text, error)) return 0;
  Certificates written;
  FUZZ_CHECK(FromJsonText(text, written, error));
  FUZZ_CHECK(written.Certificates.has_value());
  std::set<std::string> devices;
  const Time* previous = nullptr;
  for (const Certificate& c : *written.Certificates) {
    FUZZ_CHECK(devices.insert(c.DeviceIdentifier).second);
    if (previous != nullptr) FUZZ_CHECK(!previous->Before(c.ValidTo));
    previous = &c.ValidTo;
  }
  return 0;
}
