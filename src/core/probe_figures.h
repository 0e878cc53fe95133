// The figures every reader of a target's probes keeps, live from the probe feed or read back
// from the flow file: counted the same way in both, so the screen, the outputs and the report
// agree.
#pragma once

#include <array>
#include <cstdint>

#include "core/latency_stats.h"
#include "core/rtt_statistics.h"

namespace qv {

struct ProbeFigures {
  std::array<uint64_t, kBucketCount> buckets{};  // by LatencyBucket - 1
  LatencyStats average;                          // the program's own running average
  RttStatistics rtt;

  // One probe's latency in the program's form (-1: failed).
  void Add(int32_t latencyMs) {
    ++buckets[static_cast<size_t>(ClassifyLatency(latencyMs).bucket) - 1];
    AddSample(average, latencyMs);
    rtt.Add(latencyMs);
  }
};

}  // namespace qv
