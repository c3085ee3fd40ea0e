// C interface of the log archive.
#include "palvine.h"

#include "common/log_archive.h"
#include "common/utilities/c_boundary.h"

int64_t Lib_SendLogs(void) { return palvine::Guarded("Lib_SendLogs", int64_t{0}, [] { return palvine::SendLogs(); }); }
