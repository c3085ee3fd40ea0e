/*
 * Keeps the connections still to be removed as an indented JSON array of name, kind and identity
 * objects in the user data folder, with kind written as "wired" or "wireless". Reading treats a
 * missing file as an empty list. A file that cannot be read or decoded is logged, with an empty
 * result. Writing an empty list deletes the file rather than storing an empty array.
 */
#include "common/unremoved_connections.h"

#include <unistd.h>

#include <cerrno>

#include "common/logger/log.h"
#include "common/utilities/data_folder.h"
#include "common/utilities/errors.h"
#include "common/utilities/file_io.h"
#include "common/utilities/json_codec.h"

namespace palvine {
namespace {

constexpr std::string_view kWired = "wired";
constexpr std::string_view kWireless = "wireless";

// Accepts only an object whose kind is exactly "wired" or "wireless"; any error from the reader
// ends the decode.
bool DecodeConnection(const json::Json& value, UnremovedConnection& out, std::string& error) {
  json::Reader reader(value, "UnremovedConnection", error);
  if (!reader.IsObject()) {
    error = json::TopLevelError(value, "UnremovedConnection");
    return false;
  }
  std::string kind;
  reader.Text("name", out.name).Text("kind", kind).Text("identity", out.identity);
  if (!reader.Ok()) return false;
  if (kind != kWired && kind != kWireless) {
    error = "unknown connection kind";
    return false;
  }
  out.kind = kind == kWired ? ConnectionKind::Wired : ConnectionKind::Wireless;
  return true;
}

}  // namespace

bool ReadUnremovedConnections(std::vector<UnremovedConnection>& out) {
  out.clear();
  std::string path = GetUserDataFolder(kUnremovedConnectionsFileName);
  SecureBytes bytes;
  std::string error;
  int errorNumber = 0;
  if (!ReadOwnPrivateFile(path, bytes, error, &errorNumber)) {
    // ENOENT means nothing is left to remove, so this is success with no connections.
    if (errorNumber == ENOENT) return true;
    log::Error(std::string(kUnremovedConnectionsNotRead) + error);
    return false;
  }
  json::Json document;
  if (json::Parse(AsText(bytes), document, error)) {
    // A document that is not an array sets the error, and the loop then runs over an empty array.
    // The first bad element stops the loop, and any error clears everything read so far.
    if (!document.is_array()) error = json::TopLevelError(document, "[]UnremovedConnection");
    for (const json::Json& element : document.is_array() ? document : json::Json::array()) {
      UnremovedConnection connection;
      if (!DecodeConnection(element, connection, error)) break;
      out.push_back(std::move(connection));
    }
  }
  if (!error.empty()) {
    log::Error(std::string(kUnremovedConnectionsNotRead) + error);
    out.clear();
    return false;
  }
  return true;
}

bool WriteUnremovedConnections(const std::vector<UnremovedConnection>& connections) {
  std::string path = GetUserDataFolder(kUnremovedConnectionsFileName);
  std::string error;
  if (connections.empty()) {
    // A file that is already gone counts as removed.
    if (::unlink(path.c_str()) == 0 || errno == ENOENT) return true;
    log::Error(std::string(kUnremovedConnectionsNotWritten) + SystemErrorText("remove", path, errno));
    return false;
  }
  json::Writer writer(json::Style::Indented);
  writer.BeginArray();
  for (const UnremovedConnection& c : connections) {
    writer.BeginObject()
        .Field("name", c.name)
        .Field("kind", c.kind == ConnectionKind::Wired ? kWired : kWireless)
        .Field("identity", c.identity)
        .EndObject();
  }
  writer.EndArray();
  SecureBytes text = writer.TakeBytes();
  if (!WriteFileAtomically(path, text, 0600, error)) {
    log::Error(std::string(kUnremovedConnectionsNotWritten) + error);
    return false;
  }
  return true;
}

}  // namespace palvine
