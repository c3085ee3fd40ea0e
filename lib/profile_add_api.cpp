// C interface of the profile add.
#include "palvine.h"

#include "common/profile_add.h"
#include "common/utilities/json_codec.h"
#include "common/utilities/out_text.h"

int64_t Lib_ProfileAdd(const char* link, char** out) {
  // The document travels once more encoded as a JSON string.
  return palvine::OutText(palvine::json::Escape(palvine::ProfileAdd(palvine::InText(link))), out);
}

void Lib_ProfileAddAsync(const char* link) { palvine::ProfileAddAsync(palvine::InText(link)); }
