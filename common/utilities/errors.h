#pragma once
#include <string>
#include <string_view>

namespace palvine {

// "<operation> <path>: <cause>" with the cause in lower case, the form every
// engine log line uses for a failed system call on a file.
std::string SystemErrorText(std::string_view operation, std::string_view path, int errorNumber);
// The lower-case cause of an errno value alone.
std::string ErrnoText(int errorNumber);

}  // namespace palvine
