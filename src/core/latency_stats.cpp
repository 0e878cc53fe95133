/*
 * Sorts latencies into eight buckets, keeps a running count and mean, and renders them as display
 * text. Bucket counts live as strings; BumpBucketCount and ReadBucketCount convert through
 * TextToInt, and SummaryText divides them by the probe count.
 */
#include "core/latency_stats.h"

#include <algorithm>

#include "util/conversions.h"
#include "util/text_ops.h"

namespace qv {
namespace {

// Bucket 1..8 maps to slot 0..7; out-of-range numbers are clamped, e.g. 0 to slot 0 and 9 to slot
// 7.
size_t SlotOf(int32_t bucket) { return static_cast<size_t>(std::clamp(bucket, 1, 8) - 1); }

std::string Percent(int32_t part, int32_t total) {
  // Example: 3 of 8 gives "37.50%".
  return FixedText(static_cast<double>(part) / total * 100, 2) + "%";
}

}  // namespace

BucketCounts ZeroBucketCounts() {
  BucketCounts counts;
  counts.fill("0");
  return counts;
}

LatencyClass ClassifyLatency(int32_t latencyMs) {
  using enum LatencyColour;
  // The colour of each bucket of kBucketUpperMarksMs, in order.
  static constexpr std::array<LatencyColour, kBucketUpperMarksMs.size()> kMarkColours = {
      Fast, Medium, Medium, Slowish, Slow, Slow};
  if (latencyMs < 0) return {LatencyBucket::Bucket5000, Failure};
  // Marks are tried from the lowest up, so a reply lands in the first bucket whose inclusive mark
  // it does not exceed: 80 is bucket 1, 81 bucket 2, 999 bucket 6, and 1000 falls through to
  // bucket 7.
  for (size_t i = 0; i < kBucketUpperMarksMs.size(); ++i) {
    if (latencyMs <= kBucketUpperMarksMs[i]) {
      return {static_cast<LatencyBucket>(i + 1), kMarkColours[i]};
    }
  }
  return {LatencyBucket::Bucket1000, Slow};
}

void AddSample(LatencyStats& stats, int32_t latencyMs) {
  const double n = stats.count;
  // Only -1 counts as a failure; it adds the current mean itself, so the mean stays while the
  // count grows. Example: mean 50 over 2, then -1 gives (100 + 50) / 3 = 50.
  const double x = latencyMs == -1 ? stats.mean : latencyMs;
  stats.mean = (stats.mean * n + x) / (n + 1);
  stats.count = stats.count + 1;
}

// The count lives as text, the way the count box shows it: read, add one as a real, write
// back in the general number form.
void BumpBucketCount(BucketCounts& counts, int32_t bucket) {
  std::string& text = counts[SlotOf(bucket)];
  text = RealText(TextToInt(text) + 1.0);
}

int32_t ReadBucketCount(const BucketCounts& counts, int32_t bucket) {
  return TextToInt(counts[SlotOf(bucket)]);
}

std::string BucketReportText(const BucketCounts& c) {
  const std::string gap = "          ";
  return "80ms ≤≯0ms   数：" + c[0] + gap + "160ms≤≯80ms  数：" + c[1] + "\r\n" +
         "240ms≤≯160ms 数：" + c[2] + gap + "400ms≤≯240ms 数：" + c[3] + "\r\n" +
         "640ms≤≯400ms 数：" + c[4] + gap + "999ms≤≯640ms 数：" + c[5] + "\r\n" +
         "≥1000ms未超时 数：" + c[6] + gap + "超时(≥5000ms) 数：" + c[7];
}

std::string SummaryText(const LatencyStats& stats, const BucketCounts& counts) {
  const int32_t n = stats.count;
  auto b = [&](int32_t bucket) { return ReadBucketCount(counts, bucket); };
  auto field = [](const std::string& percent) { return PadToWidth(percent, 6, false, true); };
  // Shares are taken over all probes, failures included: bucket 8 is loss, 1 fast, 2 and 3 medium,
  // 4 slowish, and 5 to 7 slow.
  return "次数:" + PadToWidth(IntText(n), 6, true, true) + ", 丢包:" + field(Percent(b(8), n)) +
         ", 快:" + field(Percent(b(1), n)) + "\r\n" + "  中:" + field(Percent(b(2) + b(3), n)) +
         ",   缓:" + field(Percent(b(4), n)) + ", 慢:" + field(Percent(b(5) + b(6) + b(7), n));
}

std::string AverageCaption(ProbeTarget target, const LatencyStats& stats) {
  return std::string(TextsOf(target).baseCaption) + "   平均速度：" + FixedText(stats.mean, 0) +
         "ms";
}

std::string FloatLabelText(ProbeTarget target, int32_t latencyMs) {
  return std::string(TextsOf(target).floatPrefix) +
         (latencyMs == -1 ? std::string("超时") : IntText(latencyMs) + "ms");
}

}  // namespace qv
