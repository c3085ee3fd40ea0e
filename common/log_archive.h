#pragma once
// The log archive the user mails: the local service's log is copied into the
// data folder, then every log there is packed into ~/SelvoPalvineLogs.zip.

#include <cstdint>
#include <string>
#include <string_view>

namespace palvine {

inline constexpr std::string_view kServiceLogName = "palvine-srv.log";
inline constexpr std::string_view kLogArchiveName = "SelvoPalvineLogs.zip";

inline constexpr std::string_view kServiceLogNotFound = "Service log file not found";
inline constexpr std::string_view kCannotReadServiceLog = "Unable to read srv log file";
inline constexpr std::string_view kCannotCopyServiceLog = "Unable to copy srv log file";

// Copies the service's log into `dataFolder`; failures are logged only.
void CopyServiceLog(const std::string& dataFolder);
// 1 when the archive was written, 0 otherwise. Ends the process with status 1
// without a home folder.
int64_t SendLogs();

}  // namespace palvine
