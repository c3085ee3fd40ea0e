/*
 * Builds the lower-case errno text and the "<operation> <path>: <cause>" line for log messages.
 */
#include "common/utilities/errors.h"

#include <cctype>
#include <cstring>

namespace palvine {

std::string ErrnoText(int errorNumber) {
  char buffer[256];
  // The GNU strerror_r used here returns the text itself, not always in `buffer`; only its first
  // letter is lowered.
  std::string text = strerror_r(errorNumber, buffer, sizeof buffer);
  if (!text.empty()) text[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(text[0])));
  return text;
}

std::string SystemErrorText(std::string_view operation, std::string_view path, int errorNumber) {
  std::string text(operation);
  text.append(" ").append(path).append(": ").append(ErrnoText(errorNumber));
  return text;
}

}  // namespace palvine
