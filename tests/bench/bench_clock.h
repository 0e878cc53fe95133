// Time and memory readings for the benchmarks.
#pragma once

#include <psapi.h>
#include <windows.h>

#include <algorithm>
#include <vector>

namespace qv::bench {

inline double NowMs() {
  static LARGE_INTEGER frequency = [] {
    LARGE_INTEGER f;
    QueryPerformanceFrequency(&f);
    return f;
  }();
  LARGE_INTEGER now;
  QueryPerformanceCounter(&now);
  return now.QuadPart * 1000.0 / frequency.QuadPart;
}

// Under Wine PrivateUsage reads 0 and WorkingSetSize is the process's resident size.
inline double ResidentMb(HANDLE process = GetCurrentProcess()) {
  PROCESS_MEMORY_COUNTERS counters{};
  counters.cb = sizeof counters;
  GetProcessMemoryInfo(process, &counters, sizeof counters);
  return counters.WorkingSetSize / 1048576.0;
}

// The value below which `share` of the samples lie (0.5: the median).
inline double Quantile(std::vector<double> samples, double share) {
  if (samples.empty()) return 0;
  std::sort(samples.begin(), samples.end());
  return samples[std::min(samples.size() - 1, static_cast<size_t>(share * samples.size()))];
}

}  // namespace qv::bench
