#pragma once
// Test-only switches of the identity readers. Not part of the C interface;
// the shipped program never calls them and reads the real system paths.

#include <optional>
#include <string>

namespace palvine::identity_for_testing {

// Every identity path is read below `root` ("" restores the real paths).
void SetRoot(std::string root);
// Replaces the user-database lookup of the login name (nullopt restores it).
void SetLoginName(std::optional<std::string> name);

}  // namespace palvine::identity_for_testing
