#pragma once
// File access shared by the engine: descriptors are close-on-exec, names in
// the data folder are never followed through a symbolic link, and stored data
// is replaced atomically (temporary file, fsync, rename).

#include <functional>
#include <string>
#include <string_view>

#include "common/utilities/secure_bytes.h"

namespace palvine {

// Causes for a file the engine refuses to use.
inline constexpr std::string_view kNotRegularFile = "not a regular file";
inline constexpr std::string_view kOwnedByAnotherUser = "owned by another user";
inline constexpr std::string_view kWritableByOthers = "writable by other users";

// Opens `path` close-on-exec and without following a final symbolic link,
// retried when interrupted; -1 with errno on failure.
int OpenNoFollow(const std::string& path, int flags, int mode = 0);

// Opens a fixed name of the data or service folder: never through a symbolic
// link, never waiting on a FIFO, and only when it is a regular file. -1 on
// failure with `cause` "open <path>: <reason>".
int OpenRegularFile(const std::string& path, int flags, int mode, std::string& cause);

// Whether an open file may be trusted with the user's secrets: a regular
// file of this user that no one else may write. Otherwise `cause` says why.
bool IsOwnPrivateFile(int fd, const std::string& path, std::string& cause);

// Writes all of `data`, retrying short and interrupted writes.
bool WriteAll(int fd, const void* data, size_t size);
inline bool WriteAll(int fd, std::string_view text) { return WriteAll(fd, text.data(), text.size()); }

// How a read loop ended.
enum class ReadEnd {
  End,      // the end of the file
  Failed,   // a read failed: `error` holds "read <path>: <cause>"
  Stopped,  // the sink asked to stop
};

// The engine's one read loop: passes each piece read from `fd` to `sink`
// until the end of the file, a failed read or a sink that returns false.
// Interrupted reads are retried; the buffer is wiped after use.
ReadEnd ReadPieces(int fd, const std::string& path, const std::function<bool(std::string_view)>& sink,
                   std::string& error, int* errorNumber = nullptr);
// The rest of an open file in place of what `out` held; empty when a read
// fails.
bool ReadAll(int fd, const std::string& path, SecureBytes& out, std::string& error, int* errorNumber = nullptr);
bool ReadAll(int fd, const std::string& path, std::string& out, std::string& error);

// Reads a file of the system (identity files, which may be symbolic links).
// On failure `error` holds "open <path>: <cause>" or "read <path>: <cause>"
// and `out` is empty.
bool ReadSystemFile(const std::string& path, std::string& out, std::string& error);

// Reads the whole file. On failure `error` holds "open <path>: <cause>" or
// "read <path>: <cause>" and `errorNumber` the errno.
bool ReadWholeFile(const std::string& path, SecureBytes& out, std::string& error, int* errorNumber = nullptr);
// ReadWholeFile for a file that holds secrets: it must pass IsOwnPrivateFile.
bool ReadOwnPrivateFile(const std::string& path, SecureBytes& out, std::string& error, int* errorNumber = nullptr);

enum class ReplaceMode { Replace, NoReplace };

// Puts the finished file `temp` in the place of `path` for good: syncs it
// (through `fd`, its open descriptor), renames it over `path` and syncs the
// folder. On failure `temp` is removed. With NoReplace an existing `path`
// wins: the call fails with EEXIST in `errorNumber`.
bool CommitFile(int fd, const std::string& temp, const std::string& path, std::string& error,
                ReplaceMode replace = ReplaceMode::Replace, int* errorNumber = nullptr);

// Writes `data` to a new temporary file beside `path` (mode `mode`), syncs it
// and renames it over `path`. With NoReplace an existing `path` wins: the
// call fails with EEXIST in `errorNumber` and the temporary file is removed.
bool WriteFileAtomically(const std::string& path, const uint8_t* data, size_t size, int mode, std::string& error,
                         ReplaceMode replace = ReplaceMode::Replace, int* errorNumber = nullptr);
inline bool WriteFileAtomically(const std::string& path, const SecureBytes& data, int mode, std::string& error,
                                ReplaceMode replace = ReplaceMode::Replace, int* errorNumber = nullptr) {
  return WriteFileAtomically(path, data.data(), data.size(), mode, error, replace, errorNumber);
}

// mkdir -p with `mode` for every folder it creates.
bool MakeFolders(const std::string& path, int mode, std::string& error);

}  // namespace palvine
