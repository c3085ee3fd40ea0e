/*
 * Turns the oldest entry on the calling thread's OpenSSL error queue into readable text and
 * empties the queue.
 */
#include "common/utilities/openssl_ptr.h"

#include <openssl/err.h>

namespace palvine::ossl {

std::string ErrorText(std::string_view fallback) {
  const char* data = nullptr;
  int flags = 0;
  unsigned long code = ERR_get_error_all(nullptr, nullptr, nullptr, &data, &flags);
  // Clearing after taking the earliest entry drops its follow-on errors, so the next failure
  // reports its own cause.
  ERR_clear_error();
  if (code == 0) return std::string(fallback);
  std::string text;
  if (const char* lib = ERR_lib_error_string(code)) {
    text += lib;
    text += ": ";
  }
  const char* reason = ERR_reason_error_string(code);
  text += reason ? reason : "error " + std::to_string(ERR_GET_REASON(code));
  if (data && *data && (flags & ERR_TXT_STRING)) {
    text += " (";
    text += data;
    text += ")";
  }
  return text;
}

}  // namespace palvine::ossl
