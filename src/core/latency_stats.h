// Latency buckets, running statistics and the texts shown for them.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/probe_target.h"

namespace qv {

// Bucket numbers 1..8; the upper mark of each is inclusive.
enum class LatencyBucket : int32_t {
  Bucket80 = 1,
  Bucket160,
  Bucket240,
  Bucket400,
  Bucket640,
  Bucket999,
  Bucket1000,  // a reply of 1000 ms or more
  Bucket5000,  // a failed probe
};

// The inclusive upper marks of the reply buckets 1..6 (ms); bucket 7 holds every slower
// reply, bucket 8 the failures. Every edge of the buckets is read from here.
inline constexpr std::array<int32_t, 6> kBucketUpperMarksMs = {80, 160, 240, 400, 640, 999};
inline constexpr size_t kBucketCount = 8;

// The colour class of a latency: the floating label's colours (white on black, black on
// green, cyan or yellow, white on red).
enum class LatencyColour : int32_t { Failure = 0, Fast = 1, Medium = 2, Slowish = 3, Slow = 4 };

struct LatencyClass {
  LatencyBucket bucket;
  LatencyColour colour;
};

struct LatencyStats {
  int32_t count = 0;  // probes made, failed ones included
  double mean = 0.0;  // ms; a failed probe leaves it unchanged but still counts
};

// The eight count texts in bucket order, as the count boxes show them.
using BucketCounts = std::array<std::string, 8>;

// All eight counts "0", as a new session shows them.
BucketCounts ZeroBucketCounts();

LatencyClass ClassifyLatency(int32_t latencyMs);  // -1 means a failed probe
void AddSample(LatencyStats& stats, int32_t latencyMs);

// A bucket number below 1 counts as 1, above 8 as 8.
void BumpBucketCount(BucketCounts& counts, int32_t bucket);
int32_t ReadBucketCount(const BucketCounts& counts, int32_t bucket);

std::string BucketReportText(const BucketCounts& counts);  // four lines, no final CR LF
std::string SummaryText(const LatencyStats& stats, const BucketCounts& counts);  // two lines
std::string AverageCaption(ProbeTarget target, const LatencyStats& stats);

// The floating window's label: "  IP:23ms", "外网:超时".
std::string FloatLabelText(ProbeTarget target, int32_t latencyMs);

}  // namespace qv
