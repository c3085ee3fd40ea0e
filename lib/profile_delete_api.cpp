// C interface of the profile delete.
#include "palvine.h"

#include <string>

#include "common/profile_delete.h"
#include "common/utilities/out_text.h"

int64_t Lib_ProfileDelete(int64_t index, char** out) {
  return palvine::OutText(palvine::ProfileDelete(std::to_string(index)), out);
}
