// C interface of the profile list.
#include "palvine.h"

#include "common/profile_list.h"
#include "common/utilities/c_boundary.h"

int64_t Lib_ProfileList(char** out) {
  return palvine::GuardedText("Lib_ProfileList", out, [] { return palvine::ProfileList(); });
}

int64_t Lib_ProfileCount(void) {
  // 0 is both the failure value and an empty store's count, so the two cannot be told apart here.
  return palvine::Guarded("Lib_ProfileCount", int64_t{0}, [] { return palvine::ProfileCount(); });
}

int64_t Lib_ProfileGetFailedUrl(char** out) {
  // The empty text when the service named no page.
  return palvine::GuardedText("Lib_ProfileGetFailedUrl", out, [] { return palvine::ProfileGetFailedUrl(); });
}
