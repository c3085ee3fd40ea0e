#pragma once
// Single-instance control: the first process holds the lock, later ones hand
// their start-up argument over through the params file.

#include <cstdint>
#include <string>
#include <string_view>

namespace palvine {

inline constexpr std::string_view kNoHomeForInstance = "Failed locating User's home directory : ";
inline constexpr std::string_view kDummyParamsFailed = "Failed to create a dummy params file : ";
inline constexpr std::string_view kUpdateParamsFailed = "Failed to update paramas file : ";
inline constexpr std::string_view kNoParamsAborting = "One more instance without params? aborting";
inline constexpr std::string_view kParamsReadFailed = "Unable to get params from new process: ";
inline constexpr std::string_view kNoParamsFromOther = "Could not get params from other instance ";
inline constexpr std::string_view kNoLockFilePath = "Could not get lock file path";
inline constexpr std::string_view kLockFailed = "Unable to lock the instance file : ";

// 0 when this process is the first instance, 1 otherwise. An empty lock path
// means the one under the home folder; without a home folder the process ends
// with status 1.
int64_t StartInstance(std::string_view lockPath, std::string_view argument);
void StopInstance(std::string_view lockPath);
// Content of the params file, or the empty text.
std::string GetParamsFromOtherInstance();
// Path of the params file, or the empty text without a home folder.
std::string GetParamsFilePath();

}  // namespace palvine
