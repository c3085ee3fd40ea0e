// C interface of the profile refresh.
#include "palvine.h"

#include <string>

#include "common/profile_refresh.h"
#include "common/utilities/c_boundary.h"

void Lib_ProfileRefresh(int64_t index) {
  // The outcome travels through the status calls; the text is dropped.
  palvine::Guarded("Lib_ProfileRefresh", [&] { palvine::ProfileRefresh(std::to_string(index)); });
}
