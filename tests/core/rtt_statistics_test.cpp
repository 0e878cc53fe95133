/*
 * Tests RttStatistics fed one latency at a time through Fed, with -1 standing for a lost probe,
 * and the RttHistogram slot layout its quantiles rest on: counts, jitter, nearest-rank quantiles,
 * loss runs and quantile accuracy on a known distribution.
 */
#include "core/rtt_statistics.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

namespace qv {
namespace {

RttStatistics Fed(const std::vector<int32_t>& latencies) {
  RttStatistics s;
  for (int32_t latency : latencies) s.Add(latency);
  return s;
}

TEST(RttStatistics, NothingBeforeTheFirstReply) {
  for (const auto& latencies : {std::vector<int32_t>{}, std::vector<int32_t>{-1, -1}}) {
    const RttStatistics s = Fed(latencies);
    EXPECT_EQ(s.replies(), 0u);
    EXPECT_EQ(s.probes(), latencies.size());
    // With no reply, every probe belongs to a single loss run.
    EXPECT_EQ(s.longestLossRun(), latencies.size());
    EXPECT_FALSE(s.JitterMs());
    EXPECT_FALSE(s.QuantileMs(0.5));
    EXPECT_FALSE(s.MinMs());
    EXPECT_FALSE(s.MaxMs());
  }
}

TEST(RttStatistics, OneReplyIsEveryQuantileButHasNoJitter) {
  const RttStatistics s = Fed({1234});
  EXPECT_FALSE(s.JitterMs());
  for (double q : {0.0, 0.5, 0.95, 0.99, 1.0}) EXPECT_EQ(s.QuantileMs(q), 1234) << q;
  EXPECT_EQ(s.MaxMs(), 1234);
  EXPECT_EQ(s.longestLossRun(), 0u);
}

TEST(RttStatistics, TwoReplies) {
  const RttStatistics s = Fed({30, 10});
  EXPECT_EQ(s.JitterMs(), 20.0);
  EXPECT_EQ(s.QuantileMs(0.5), 10);  // nearest rank: the first of two
  // Nearest rank takes rank ceil(q times n): 0.51 times 2 is 1.02, which rounds up to the second
  // of the sorted two, 30.
  EXPECT_EQ(s.QuantileMs(0.51), 30);
  EXPECT_EQ(s.QuantileMs(0.99), 30);
  EXPECT_EQ(s.MinMs(), 10);
  EXPECT_EQ(s.MaxMs(), 30);
  EXPECT_EQ(s.sumMs(), 40u);
}

// Jitter follows the probe order (sorted, 10 20 30 40 would give 10); a loss between two
// replies is stepped over. Loss runs end at a reply.
TEST(RttStatistics, JitterInProbeOrderAndLossRuns) {
  const RttStatistics s = Fed({10, 40, -1, 20, -1, -1, -1, 30, -1, -1});
  // Replies 10, 40, 20, 30 in probe order give steps of 30, 20 and 10, whose mean is 20.
  EXPECT_DOUBLE_EQ(*s.JitterMs(), (30.0 + 20.0 + 10.0) / 3);
  // The three losses between 20 and 30; the trailing two form a shorter run.
  EXPECT_EQ(s.longestLossRun(), 3u);
  EXPECT_EQ(s.losses(), 6u);
  EXPECT_EQ(s.replies(), 4u);
}

TEST(RttHistogram, SlotsTileTheRangeWithBoundedWidth) {
  EXPECT_EQ(RttHistogram::SlotOf(0), 0u);
  // Below 128 ms each slot is one millisecond wide.
  EXPECT_EQ(RttHistogram::SlotOf(127), 127u);
  EXPECT_EQ(RttHistogram::SlotOf(INT32_MAX), RttHistogram::kSlots - 1);
  EXPECT_EQ(RttHistogram::SlotLow(0), 0);
  EXPECT_EQ(RttHistogram::SlotHigh(RttHistogram::kSlots - 1), INT32_MAX);
  for (size_t slot = 0; slot + 1 < RttHistogram::kSlots; ++slot) {
    const int32_t low = RttHistogram::SlotLow(slot), high = RttHistogram::SlotHigh(slot);
    ASSERT_EQ(RttHistogram::SlotOf(low), slot);
    ASSERT_EQ(RttHistogram::SlotOf(high), slot);
    ASSERT_EQ(RttHistogram::SlotLow(slot + 1), high + 1);
    // A slot is at most 1 ms or a 64th of its low end wide, so any value in it is within about 1.6
    // % of the slot's edges.
    ASSERT_LE(double(high - low + 1), std::max(1.0, low / 64.0)) << slot;
  }
}

// A known distribution: 1..10000 ms once each, shuffled. Quantiles land in the slot of the
// exact value; the exact ones below 128 ms and the ends are exact.
TEST(RttStatistics, QuantilesOfAKnownDistribution) {
  std::vector<int32_t> values(10000);
  for (int32_t i = 0; i < 10000; ++i) values[static_cast<size_t>(i)] = i + 1;
  std::shuffle(values.begin(), values.end(), std::mt19937(7));
  const RttStatistics s = Fed(values);
  struct Case {
    double q;
    int32_t exact;
  };
  for (const Case c : {Case{0.01, 100}, {0.5, 5000}, {0.95, 9500}, {0.99, 9900}, {1.0, 10000}}) {
    const int32_t got = *s.QuantileMs(c.q);
    // A quantile may come out as a later value in the exact value's slot, never below the exact
    // value.
    EXPECT_EQ(RttHistogram::SlotOf(got), RttHistogram::SlotOf(c.exact)) << c.q << " " << got;
    EXPECT_GE(got, c.exact) << c.q;
  }
  // 100 lies below 128, where slots are single milliseconds, so it comes out exact.
  EXPECT_EQ(s.QuantileMs(0.01), 100);
  EXPECT_EQ(s.QuantileMs(0.0), 1);
  EXPECT_EQ(s.QuantileMs(1.0), 10000);
  EXPECT_EQ(s.sumMs(), 10000u * 10001u / 2);
}

}  // namespace
}  // namespace qv
