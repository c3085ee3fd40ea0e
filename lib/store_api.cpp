// C interface of the profile store.
#include "palvine.h"

#include "common/data/profile_store.h"

bool Lib_RevokeCurrentProfile(int64_t index, bool revoked) { return palvine::RevokeCurrentProfile(index, revoked); }
