/*
 * Resets and reads the process's peak resident size through Linux /proc files.
 */
#include "tests/support/memory.h"

#include <fstream>
#include <string>

namespace palvine::test {

void ResetPeakResident() {
  std::ofstream("/proc/self/clear_refs") << "5";
}

int64_t PeakResident() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    // VmHWM is given in kB, so "VmHWM:  2048 kB" gives 2097152 bytes.
    if (line.starts_with("VmHWM:")) return std::stoll(line.substr(6)) * 1024;
  }
  return -1;
}

}  // namespace palvine::test
