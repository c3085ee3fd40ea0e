// C interface of the profile add.
#include "palvine.h"

#include "common/profile_add.h"
#include "common/utilities/c_boundary.h"
#include "common/utilities/json_codec.h"

int64_t Lib_ProfileAdd(const char* link, char** out) {
  // The document travels once more encoded as a JSON string.
  return palvine::GuardedText("Lib_ProfileAdd", out,
                              [&] { return palvine::json::Escape(palvine::ProfileAdd(palvine::InText(link))); });
}

void Lib_ProfileAddAsync(const char* link) {
  palvine::Guarded("Lib_ProfileAddAsync", [&] { palvine::ProfileAddAsync(palvine::InText(link)); });
}
