// C interface of the profile list.
#include "palvine.h"

#include "common/profile_list.h"
#include "common/utilities/out_text.h"

int64_t Lib_ProfileList(char** out) { return palvine::OutText(palvine::ProfileList(), out); }

int64_t Lib_ProfileCount(void) { return palvine::ProfileCount(); }

int64_t Lib_ProfileGetFailedUrl(char** out) { return palvine::OutText(palvine::ProfileGetFailedUrl(), out); }
