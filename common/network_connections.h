#pragma once
// A profile's network connections, installed and removed by the privileged
// local network service, and the certificate and key files in the data
// folder that the service reads for them.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/data/records.h"
#include "common/unremoved_connections.h"

namespace palvine {

// Methods of the local network service.
inline constexpr std::string_view kAddNetworkConnection = "add_network_connection";
inline constexpr std::string_view kAddWiredNetworkConnection = "add_wired_network_connection";
inline constexpr std::string_view kDeleteNetwork = "delete_network";

// Endings of a connection's files after its name.
inline constexpr std::string_view kCaFileEnding = "-ca.pem";
inline constexpr std::string_view kUserFileEnding = "-user.pem";
inline constexpr std::string_view kKeyPemFileEnding = "-key.pem";
inline constexpr std::string_view kKeyP12FileEnding = "-key.p12";

// Log texts (failures of the service itself: kErrorResult of rpc_client.h).
inline constexpr std::string_view kErrorWritingToFile = "Error writing to a file : ";
inline constexpr std::string_view kErrorCreatingPkcs12 = "Error creating pkcs12 file : ";
// WARN + cause when no certificate can be put first in the "-user.pem" file.
inline constexpr std::string_view kUserFileAsEnrolled = "Certificate file keeps the enrollment's order : ";
inline constexpr std::string_view kInstalledWireless = "Succesfully Installed wireless Network";
inline constexpr std::string_view kInstalledWired = "Succesfully Installed wired Network";
inline constexpr std::string_view kDeletedWireless = "Succesfully Deleted wireless Network";
inline constexpr std::string_view kDeletedWired = "Succesfully Deleted wired Network";
inline constexpr std::string_view kWiredConfigRemoved = "Wired config removed  : ";
inline constexpr std::string_view kWirelessConfigRemoved = "Wireless config removed  : ";
inline constexpr std::string_view kDeletedNetwork = "Succesfully Deleted  Network";
inline constexpr std::string_view kUnableToRemoveProfile = "Unable to remove currrent profile ";
// A profile operation's connections following the store, each + the name.
inline constexpr std::string_view kConnectionInstalledAgain = "Connection installed again from the stored profile : ";
inline constexpr std::string_view kConnectionRemovedUnnamed = "Connection removed, no stored profile names it : ";
inline constexpr std::string_view kConnectionRemovedForeign =
    "Connection and files removed, they held no stored profile's credential : ";
// ERRO, and a line of the operation's detail.
inline constexpr std::string_view kProfileWithoutConnection = "Stored profile left without its connection : ";
// ERRO + name, and a line of the operation's detail: a removal the service
// refused, asked for again by the next profile operation.
inline constexpr std::string_view kConnectionRemovalRefused = "Connection removal refused by the local service : ";
// ERRO, and a line of the operation's detail: + the other profile's
// connection name + its kind.
inline constexpr std::string_view kFilesOfAnotherConnection =
    "Connection not installed, its files are those of another stored profile's connection : ";
inline constexpr std::string_view kWiredKind = " (wired)";
inline constexpr std::string_view kWirelessKind = " (wireless)";
// "Error deleting " + file name + " : " + cause.
inline constexpr std::string_view kErrorDeleting = "Error deleting ";
inline constexpr std::string_view kErrorDeletingSeparator = " : ";

// The one mapping from a connection name (an SSID or an organisation's name,
// both chosen by the service) to the stem of its file names in the data
// folder. A name without "/", NUL or control characters, other than "", "."
// and "..", is its own stem; in any other name those bytes, the dots of "."
// and "..", and "%" become "%" and two upper-case hex digits ("" has nothing
// to escape and stays ""). A stem followed by an ending therefore always
// names a file directly inside the data folder.
std::string ConnectionFileStem(std::string_view connectionName);

// ConnectionFileStem(connectionName) + ending.
std::string ConnectionFileName(std::string_view connectionName, std::string_view ending);

// Writes `bytes` to the data folder's file `fileName` (a plain name, as
// ConnectionFileName gives), created or truncated, never through a symbolic
// link, and owner-only (0600) also when it existed with another mode. True
// with the full path in `path`; false with kErrorWritingToFile + cause in
// `error`.
bool DataToFile(std::string_view bytes, std::string_view fileName, std::string& path, std::string& error);

// Removes the connection's "-ca.pem" and "-user.pem" files (a missing one is
// a failure) and its "-key.pem" and "-key.p12" files where they exist. Each
// failure is logged at WARN; false with the last one's cause in `error`.
bool DeleteCertificatesbySSID(std::string_view connectionName, std::string& error);

// Writes the files of the profile's wireless (Passpoint before plain) and,
// when the machine has an Ethernet interface, wired connection and asks the
// service to install them. True when every installation attempted succeeded,
// also when none was; a failed wireless installation skips the wired one. The
// "-user.pem" file starts with the device certificate. A connection that was
// not installed leaves the data folder's files of its name as they were: the
// bytes of files it replaced are written back, files it created are removed.
// Refused before anything is written when a connection of the profile would
// use the files of another stored profile's different connection
// (ConnectionUsingFilesOf): ERRO and a line of the operation's detail name it.
bool InstallNetworkProfileRPC(const PalvineProfile& profile);

// Asks the service to remove the wireless (Passpoint, else plain) or the
// wired connection; true when it did.
bool removeWirelessNetworkConfig(const PalvineProfile& profile);
bool removeWiredNetworkConfig(const PalvineProfile& profile);

// One connection of a profile.
struct ProfileConnection {
  std::string name;
  ConnectionKind kind = ConnectionKind::Wireless;
  std::string identity;
};

// The connections a profile names: its wireless one (Passpoint before plain)
// and its wired one, each where its name is not empty. A wired and a wireless
// connection of one name are two connections.
std::vector<ProfileConnection> ConnectionsOf(const PalvineProfile& profile);
// Whether `name` (not empty) of that kind is one of them.
bool NamesConnection(const PalvineProfile& profile, std::string_view name, ConnectionKind kind);

// The connection of a stored profile that uses the files of one of
// `profile`'s connections without being that connection (another kind, or
// another name of the same file stem); stored entries that saving `profile`
// replaces do not count. Organisations that serve one SSID share its
// connection, and so its files.
std::optional<ProfileConnection> ConnectionUsingFilesOf(const PalvineProfile& profile);

// A profile operation (add, refresh, delete) starts with no connection
// changed but those an earlier operation could not remove. Installations and
// removals note the connections they change; an operation notes further ones
// it must keep in line with the store (those another profile shares, those of
// an entry it replaces).
void BeginConnectionChanges();
void NoteConnectionsOf(const PalvineProfile& profile);

// At the end of the operation, under its lock: every noted connection is made
// to agree with the store. Installed again, with its files, from the stored
// profile that names it and was updated last (not when it was not removed and
// its files already hold that profile's certificate; a key file of the other
// format at its name goes); removed when no stored profile names it. When it
// cannot be installed (refused, or a wired one without an Ethernet interface)
// and its files hold no stored profile's credential, it goes too. Files go
// with a connection unless they hold the credential of a stored profile with
// a connection of that file stem. A removal the service refuses is kept in
// the data folder for the next operation. `detail` gains the operation's
// notes, a line for each refused removal and one for each stored profile
// left without its connection. False when a connection the operation itself
// noted is still installed against the store.
bool ConnectionsFollowStore(std::string& detail);

// Before a refresh installs the profile again: removes the connections of
// `profile` (the stored profile: the names they were installed with) that
// the first matching rule names (Passpoint dual wired: wired then wireless;
// Passpoint: wireless; wired: wired; otherwise wireless) and logs the
// outcome. A removed connection's files go too when `refreshed` has no
// connection of that name.
void DeleteCurrentNetwork(const PalvineProfile& profile, const PalvineProfile& refreshed);

}  // namespace palvine
