#include "common/utilities/out_text.h"

#include <cstdlib>
#include <cstring>

namespace palvine {

int64_t OutText(std::string_view text, char** out) {
  if (out == nullptr) return static_cast<int64_t>(text.size());
  char* block = static_cast<char*>(std::malloc(text.size() + 1));
  if (block == nullptr) {
    // Nothing can be reported through the result; the caller sees no text.
    *out = nullptr;
    return 0;
  }
  if (!text.empty()) std::memcpy(block, text.data(), text.size());
  block[text.size()] = '\0';
  *out = block;
  return static_cast<int64_t>(text.size());
}

}  // namespace palvine
