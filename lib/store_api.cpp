// C interface of the profile store.
#include "palvine.h"

#include "common/data/profile_store.h"
#include "common/utilities/c_boundary.h"

bool Lib_RevokeCurrentProfile(int64_t index, bool revoked) {
  // False covers a bad index, a failed save and an unexpected failure alike; the index passes as
  // an integer, not text.
  return palvine::Guarded("Lib_RevokeCurrentProfile", false,
                          [&] { return palvine::RevokeCurrentProfile(index, revoked); });
}
