// C interface of the single-instance control.
#include "palvine.h"

#include <string>

#include "common/instance.h"
#include "common/utilities/out_text.h"

using palvine::InText;

int64_t Lib_StartInstance(const char* argument) {
  try {
    return palvine::StartInstance({}, std::string(InText(argument)));
  } catch (...) {
    return 1;
  }
}

void Lib_StopInstance(void) {
  try {
    palvine::StopInstance({});
  } catch (...) {
  }
}

int64_t Lib_GetInstancePrams(char** out) {
  std::string text;
  try {
    text = palvine::GetParamsFromOtherInstance();
  } catch (...) {
    text.clear();
  }
  return palvine::OutText(text, out);
}

int64_t Lib_GetParamsFilePath(char** out) {
  std::string text;
  try {
    text = palvine::GetParamsFilePath();
  } catch (...) {
    text.clear();
  }
  return palvine::OutText(text, out);
}
