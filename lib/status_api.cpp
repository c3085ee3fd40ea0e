// C interface of the progress status.
#include "palvine.h"

#include "common/operation_status.h"
#include "common/utilities/out_text.h"

int64_t Lib_ProfileAddStatusPercent(void) { return palvine::ProfileAddStatusPercent(); }

int64_t Lib_ProfileAddStatusDetail(char** out) { return palvine::OutText(palvine::ProfileAddStatusDetail(), out); }

bool Lib_ProfileAddStatusAuthFailed(void) { return palvine::ProfileAuthFailed().load(); }
