// C interface of the progress status.
#include "palvine.h"

#include "common/data/operation_status.h"
#include "common/utilities/c_boundary.h"

int64_t Lib_ProfileAddStatusPercent(void) {
  // The failure value 0 is also the start code, so a failed read looks like an operation just
  // begun.
  return palvine::Guarded("Lib_ProfileAddStatusPercent", int64_t{0}, [] { return palvine::ProfileAddStatusPercent(); });
}

int64_t Lib_ProfileAddStatusDetail(char** out) {
  return palvine::GuardedText("Lib_ProfileAddStatusDetail", out, [] { return palvine::ProfileAddStatusDetail(); });
}

// Not wrapped in Guarded: it only loads the flag that adds and refreshes set.
bool Lib_ProfileAddStatusAuthFailed(void) { return palvine::ProfileAuthFailed().load(); }
