// C interface of the log archive.
#include "palvine.h"

#include "common/log_archive.h"

int64_t Lib_SendLogs(void) {
  try {
    return palvine::SendLogs();
  } catch (...) {
    return 0;
  }
}
