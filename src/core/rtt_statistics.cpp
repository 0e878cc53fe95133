/*
 * Implements the fixed-size log-linear histogram and the running statistics that feed it. Add
 * updates the counters and the histogram together for each reply, and counts each loss separately.
 * The quantile search walks the slots in order and answers with the upper edge of the slot that
 * reaches the rank.
 */
#include "core/rtt_statistics.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdlib>

namespace qv {

size_t RttHistogram::SlotOf(int32_t ms) {
  // Negative input is treated as 0 rather than wrapping to a huge unsigned value.
  const uint32_t v = static_cast<uint32_t>(std::max(ms, 0));
  if (v < kExactBelow) return v;
  const int32_t octave = std::bit_width(v) - 1;  // 7..30
  // For example, 200 has bit width 8, so octave 7; sub = (200 >> 1) & 63 = 36; the slot is 128 + 0
  // + 36 = 164, which holds 200 and 201.
  const uint32_t sub = (v >> (octave - kSubBits)) & ((1u << kSubBits) - 1);
  return kExactBelow + static_cast<size_t>(octave - 7) * (1u << kSubBits) + sub;
}

int32_t RttHistogram::SlotLow(size_t slot) {
  if (slot < kExactBelow) return static_cast<int32_t>(slot);
  const size_t above = slot - kExactBelow;
  const int32_t octave = 7 + static_cast<int32_t>(above >> kSubBits);
  const uint32_t sub = above & ((1u << kSubBits) - 1);
  return static_cast<int32_t>(((1u << kSubBits) + sub) << (octave - kSubBits));
}

int32_t RttHistogram::SlotHigh(size_t slot) {
  // The last slot (octave 30, sub 63) has no successor; SlotLow of the next slot would shift into
  // octave 31, so INT32_MAX is returned instead.
  if (slot + 1 >= kSlots) return INT32_MAX;
  return SlotLow(slot + 1) - 1;
}

void RttStatistics::Add(int32_t latencyMs) {
  if (latencyMs < 0) {
    ++losses_;
    longestLossRun_ = std::max(longestLossRun_, ++lossRun_);
    return;
  }
  lossRun_ = 0;
  histogram_.Add(latencyMs);
  if (replies_ == 0) {
    minMs_ = maxMs_ = latencyMs;
  } else {
    minMs_ = std::min(minMs_, latencyMs);
    maxMs_ = std::max(maxMs_, latencyMs);
  }
  // `previousMs_` survives losses, so replies 10, loss, 30, 20 add differences 20 and 10, and the
  // jitter is 30 / 2 = 15.
  if (previousMs_ >= 0) {
    sumAbsDifferenceMs_ += static_cast<uint64_t>(std::abs(int64_t{latencyMs} - previousMs_));
  }
  previousMs_ = latencyMs;
  sumMs_ += static_cast<uint64_t>(latencyMs);
  ++replies_;
}

std::optional<double> RttStatistics::JitterMs() const {
  if (replies_ < 2) return std::nullopt;
  // Each reply after the first added exactly one difference, hence `replies_ - 1`.
  return static_cast<double>(sumAbsDifferenceMs_) / static_cast<double>(replies_ - 1);
}

std::optional<int32_t> RttStatistics::QuantileMs(double q) const {
  if (replies_ == 0) return std::nullopt;
  // For example, 10 replies with q = 0.95 give ceil(9.5) = rank 10. q = 0 gives rank 0, which is
  // raised to 1, so the result is the minimum.
  const double wanted = std::ceil(std::clamp(q, 0.0, 1.0) * static_cast<double>(replies_));
  const uint64_t rank = std::max<uint64_t>(1, static_cast<uint64_t>(wanted));
  uint64_t seen = 0;
  for (size_t slot = 0; slot < RttHistogram::kSlots; ++slot) {
    seen += histogram_.CountOf(slot);
    if (seen >= rank) return std::clamp(RttHistogram::SlotHigh(slot), minMs_, maxMs_);
  }
  // Reached only if the slot counts fall short of the rank.
  return maxMs_;
}

std::optional<int32_t> RttStatistics::MinMs() const {
  if (replies_ == 0) return std::nullopt;
  return minMs_;
}

std::optional<int32_t> RttStatistics::MaxMs() const {
  if (replies_ == 0) return std::nullopt;
  return maxMs_;
}

}  // namespace qv
