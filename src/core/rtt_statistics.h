// Round-trip-time statistics beyond the bucket counts, in fixed memory however long a session
// runs: jitter, quantiles, extremes and the longest run of losses.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

namespace qv {

// A log-linear histogram of whole milliseconds: every value below 128 has a slot of its own;
// above, each power of two is cut into 64 equal slots, so a slot is at most 1/64 (1.6 %) of
// its values wide. 1664 slots cover the whole int32 range.
class RttHistogram {
 public:
  static constexpr int32_t kExactBelow = 128;
  static constexpr int32_t kSubBits = 6;  // 64 slots per power of two
  static constexpr size_t kSlots = 128 + (31 - 7) * 64;

  static size_t SlotOf(int32_t ms);      // ms >= 0
  static int32_t SlotLow(size_t slot);   // the smallest value of the slot
  static int32_t SlotHigh(size_t slot);  // the largest value of the slot

  void Add(int32_t ms) { ++counts_[SlotOf(ms)]; }
  uint64_t CountOf(size_t slot) const { return counts_[slot]; }

 private:
  std::array<uint64_t, kSlots> counts_{};
};

class RttStatistics {
 public:
  // One probe's latency in the program's form: -1 (any negative value) is a loss.
  void Add(int32_t latencyMs);

  uint64_t probes() const { return replies_ + losses_; }
  uint64_t replies() const { return replies_; }
  uint64_t losses() const { return losses_; }
  uint64_t longestLossRun() const { return longestLossRun_; }
  uint64_t sumMs() const { return sumMs_; }  // of the replies

  // The mean absolute difference of consecutive replies in probe order (a loss between two
  // replies is skipped, not counted as a difference); none below two replies.
  std::optional<double> JitterMs() const;
  // Nearest rank over the replies: the smallest value with at least q of them at or below
  // it, as the highest value of its histogram slot, kept within the minimum and maximum
  // seen (so exact below 128 ms and for q = 0 and 1). None without a reply; q in [0, 1].
  std::optional<int32_t> QuantileMs(double q) const;
  std::optional<int32_t> MinMs() const;
  std::optional<int32_t> MaxMs() const;

 private:
  RttHistogram histogram_;
  uint64_t replies_ = 0;
  uint64_t losses_ = 0;
  uint64_t lossRun_ = 0;
  uint64_t longestLossRun_ = 0;
  uint64_t sumMs_ = 0;
  uint64_t sumAbsDifferenceMs_ = 0;
  int32_t previousMs_ = -1;  // the last reply; -1 before the first
  int32_t minMs_ = 0;
  int32_t maxMs_ = 0;
};

}  // namespace qv
