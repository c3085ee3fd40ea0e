// The window benchmarks' summary lines: minimum, median and maximum of the
// runs that gave a figure (a negative value is a run without one).
#pragma once

#include <algorithm>
#include <cstdio>
#include <vector>

inline void PrintFigures(const char* what, std::vector<double> values, const char* unit) {
  values.erase(std::remove_if(values.begin(), values.end(), [](double v) { return v < 0; }), values.end());
  if (values.empty()) {
    std::printf("%-40s no result\n", what);
    return;
  }
  std::sort(values.begin(), values.end());
  std::printf("%-40s min %8.1f  median %8.1f  max %8.1f %s (%zu runs)\n", what, values.front(),
              values[values.size() / 2], values.back(), unit, values.size());
}
