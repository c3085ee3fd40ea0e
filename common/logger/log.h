#pragma once
// Engine log: one file per process, one dated line per message.

#include <string>
#include <string_view>

#include "common/utilities/source_location.h"

namespace palvine::log {

// Texts this module writes itself.
inline constexpr std::string_view kStartBanner = "/__________ LOG START __________\\";
inline constexpr std::string_view kStopBanner = "/__________ LOG STOP __________\\";
inline constexpr std::string_view kInitializing = "Initializing module log :";
inline constexpr std::string_view kClosing = "Closing module log :";
inline constexpr std::string_view kErrorRemoving = "Error removing file ";
inline constexpr std::string_view kErrorRenaming = "Error renaming file ";
inline constexpr std::string_view kErrorOpening = "error opening log file: ";
inline constexpr std::string_view kErrorClosing = "Error closing file";

inline constexpr std::string_view kInfo = "INFO";
inline constexpr std::string_view kWarn = "WARN";
inline constexpr std::string_view kError = "ERRO";

inline constexpr long long kRotateAbove = 1048576;

// Text that came from outside (a service's answer, a name from a
// configuration) as one log line quotes it: at most this many bytes of it,
// control characters escaped, so it can neither forge lines nor flood the log.
inline constexpr size_t kOutsideTextLimit = 2048;
inline constexpr std::string_view kOutsideTextCut = "...(bytes not logged: ";
std::string Outside(std::string_view text, size_t limit = kOutsideTextLimit);

void Info(std::string_view message, SourceLocation where = SourceLocation::current());
void Warn(std::string_view message, SourceLocation where = SourceLocation::current());
void Error(std::string_view message, SourceLocation where = SourceLocation::current());

// Opens <folder>/<name>.log, rotating an oversized one aside. Ends the process
// with status 1 when the file cannot be opened.
void Init(std::string_view name, std::string_view folder);
void Close();

// Level of the application's LogLevel: 0 INFO, 1 WARN, anything else ERRO.
std::string_view LevelName(long long level);
void Write(std::string_view level, std::string_view message, SourceLocation where);

}  // namespace palvine::log
