#pragma once
// Percent-escaping of URL parts and file names, and unescaping of URL queries.
// Written by hand: libcurl's curl_easy_escape keeps a fixed set of bytes and
// writes a blank as "%20", and curl_easy_unescape neither reads "+" as a blank
// nor refuses a broken escape; the callers need other sets and both of these.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/utilities/secure_bytes.h"

namespace palvine {

// Where the escaped text goes: a query writes a blank that is not kept as
// "+", a path (or anything else) as "%20".
enum class PercentRules { kPath, kQuery };

// Which bytes stay as they are.
using KeptByte = bool (*)(unsigned char byte);

// A-Z a-z 0-9 "-" "." "_" "~".
bool IsUnreservedByte(unsigned char byte);
// The unreserved bytes and "$" "&" "+" ":" "=" "@", which a path segment
// may hold as they are.
bool IsPathSegmentByte(unsigned char byte);

// `text` with every byte `kept` refuses written as "%" and two upper-case
// hexadecimal digits (a blank as "+" under kQuery).
std::string PercentEscape(std::string_view text, PercentRules rules, KeptByte kept);

// A query component: the unreserved bytes stay, a blank becomes "+".
std::string QueryEscape(std::string_view text);
// A path segment: the path-segment bytes stay, a blank becomes "%20".
std::string PathEscape(std::string_view text);

// URL query unescaping: "+" is a blank, "%" and two hexadecimal digits the
// byte they give. A "%" without two digits fails with a message naming its
// offset only, and leaves `out` empty.
bool QueryUnescape(std::string_view text, SecureBytes& out, std::string& error);

// `url` with the parameters of its query set to `parameters` (each replacing
// every earlier value of that name), written as a sorted URL query with
// blanks as "+" and upper-case escapes. Pieces of the old query that do not
// read as a parameter are dropped, and so is the fragment.
std::string WithQueryParameters(std::string_view url,
                                const std::vector<std::pair<std::string, std::string>>& parameters);

}  // namespace palvine
