#pragma once
#include <cstdint>
#include <string_view>

namespace palvine {

// Hands a text across the C interface: *out always receives a new malloc()
// block holding the text and a NUL; the result is the length in bytes.
int64_t OutText(std::string_view text, char** out);

// Copies a C input text (nullptr reads as empty).
inline std::string_view InText(const char* text) { return text ? std::string_view(text) : std::string_view(); }

}  // namespace palvine
