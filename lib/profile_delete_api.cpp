// C interface of the profile delete.
#include "palvine.h"

#include <string>

#include "common/profile_delete.h"
#include "common/utilities/c_boundary.h"

int64_t Lib_ProfileDelete(int64_t index, char** out) {
  // The index goes as decimal text; an out-of-range value such as -1 gets an operation result with
  // "error" {}.
  return palvine::GuardedText("Lib_ProfileDelete", out,
                              [&] { return palvine::ProfileDelete(std::to_string(index)); });
}
