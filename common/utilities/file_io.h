#pragma once
// File access shared by the engine: descriptors are close-on-exec, names in
// the data folder are never followed through a symbolic link, and stored data
// is replaced atomically (temporary file, fsync, rename).

#include <string>
#include <string_view>

#include "common/utilities/secure_bytes.h"

namespace palvine {

// Opens `path` close-on-exec and without following a final symbolic link,
// retried when interrupted; -1 with errno on failure.
int OpenNoFollow(const std::string& path, int flags, int mode = 0);

// Writes all of `data`, retrying short and interrupted writes.
bool WriteAll(int fd, const void* data, size_t size);
inline bool WriteAll(int fd, std::string_view text) { return WriteAll(fd, text.data(), text.size()); }

// Reads the whole file. On failure `error` holds "open <path>: <cause>" or
// "read <path>: <cause>" and `errorNumber` the errno.
bool ReadWholeFile(const std::string& path, SecureBytes& out, std::string& error, int* errorNumber = nullptr);

enum class ReplaceMode { Replace, NoReplace };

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
