// C interface of the single-instance control.
#include "palvine.h"

#include <string>

#include "common/instance.h"
#include "common/utilities/c_boundary.h"

using palvine::InText;

int64_t Lib_StartInstance(const char* argument) {
  // 1, "not the first instance", doubles as the failure value, so an unexpected failure never
  // makes the caller act as the lock holder.
  return palvine::Guarded("Lib_StartInstance", int64_t{1},
                          [&] { return palvine::StartInstance({}, std::string(InText(argument))); });
}

void Lib_StopInstance(void) {
  // With no failure value, Guarded only keeps any exception from reaching the C caller.
  palvine::Guarded("Lib_StopInstance", [] { palvine::StopInstance({}); });
}

int64_t Lib_GetInstancePrams(char** out) {
  return palvine::GuardedText("Lib_GetInstancePrams", out, [] { return palvine::GetParamsFromOtherInstance(); });
}

int64_t Lib_GetParamsFilePath(char** out) {
  return palvine::GuardedText("Lib_GetParamsFilePath", out, [] { return palvine::GetParamsFilePath(); });
}
