#pragma once
// Connections the local service refused to remove although the store no
// longer wants them as they are. They are kept in a file beside the store so
// that the next profile operation asks for them again, in this process or
// another.

#include <string>
#include <string_view>
#include <vector>

namespace palvine {

inline constexpr std::string_view kUnremovedConnectionsFileName = "unremoved-connections.json";
// ERRO + cause: the file is then taken as empty, or kept as it was.
inline constexpr std::string_view kUnremovedConnectionsNotRead = "Connections to remove again not read : ";
inline constexpr std::string_view kUnremovedConnectionsNotWritten = "Connections to remove again not written : ";

// The service tells a wired and a wireless connection of one name apart.
enum class ConnectionKind { Wireless, Wired };

struct UnremovedConnection {
  std::string name;
  ConnectionKind kind = ConnectionKind::Wireless;
  std::string identity;  // the one its removal is asked with
  bool operator==(const UnremovedConnection&) const = default;
};

// What the data folder's file holds, oldest first, in `out`; none when it is
// missing. False, logged, with `out` empty, for a file that cannot be read or
// decoded: the next write replaces it.
bool ReadUnremovedConnections(std::vector<UnremovedConnection>& out);

// Replaces the file as the store is replaced (temporary file, fsync, rename;
// owner-only), or removes it when `connections` is empty. Logs a failure.
bool WriteUnremovedConnections(const std::vector<UnremovedConnection>& connections);

}  // namespace palvine
