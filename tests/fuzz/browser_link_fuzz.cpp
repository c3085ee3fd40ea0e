// The provisioning link as the browser or a later instance hands it over, and
// its payload on its own.
#include "common/data/browser_link.h"
#include "common/data/engine_state.h"
#include "common/utilities/percent_escape.h"
#include "tests/fuzz/fuzz_support.h"

using namespace palvine;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text = fuzz::Text(data, size);

  bool accepted = ParseBrowserData(text);
  const EngineState& e = Engine();
  if (accepted) FUZZ_CHECK(!e.browserData.Mtoken.empty() && !e.browserData.MconfigEndPoint.empty());
  FUZZ_CHECK(!e.CurrentProfile.Motp.isSet || e.CurrentProfile.Motp.text() == e.browserData.Mtoken);

  BrowserRedirectData record;
  jsonBytesToBrowserData(ToSecureBytes(text), record);

  SecureBytes unescaped;
  std::string error;
  if (QueryUnescape(text, unescaped, error)) {
    FUZZ_CHECK(unescaped.size() <= size);
  } else {
    FUZZ_CHECK(unescaped.empty());
  }
  return 0;
}
