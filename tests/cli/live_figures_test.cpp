// The live view's additions: the statistics line, the latency graph and the redraw of only
// what changed.
#include <gtest/gtest.h>

#include "cli/screen/latency_graph.h"
#include "cli/screen/screen_diff.h"
#include "cli/screen/statistics_text.h"

namespace qv::cli {
namespace {

TEST(StatisticsLine, DashesUntilThereAreReplies) {
  RttStatistics s;
  EXPECT_EQ(StatisticsLine(s), "抖动:--  中位:--  p95:--  p99:--  最大:--  最长连续丢包:0");
  s.Add(-1);
  s.Add(12);
  EXPECT_EQ(StatisticsLine(s), "抖动:--  中位:12ms  p95:12ms  p99:12ms  最大:12ms  最长连续丢包:1");
  s.Add(17);
  EXPECT_EQ(StatisticsLine(s),
            "抖动:5.0ms  中位:12ms  p95:17ms  p99:17ms  最大:17ms  最长连续丢包:1");
}

TEST(LatencyGraph, ScaledToTheSlowestShownWithLossesMarked) {
  const std::deque<int32_t> recent = {900, 10, 80, -1, 40, 1};
  // Four columns show the newest four: 80 ms is the scale, 40 ms half of it.
  EXPECT_EQ(GraphScaleMs(recent, 4), 80);
  EXPECT_EQ(LatencyGraph(recent, 4, false), "█×▄▁");
  // Wider than the history: blank on the left, the old 900 ms now sets the scale.
  EXPECT_EQ(LatencyGraph(recent, 8, false), "  █▁▁×▁▁");
  EXPECT_EQ(LatencyGraph({}, 3, false), "   ");
  EXPECT_EQ(LatencyGraph({-1, -1}, 2, false), "××");
}

TEST(LatencyGraph, ColoursChangeOnlyBetweenClasses) {
  EXPECT_EQ(LatencyGraph({10, 20, -1}, 3, true), "\x1b[92m▄█\x1b[1;91m×\x1b[0m");
}

TEST(ScreenDiff, WritesOnlyChangedLines) {
  ScreenDiff diff;
  EXPECT_EQ(diff.Update("a\nb\nc\n", 80),
            "\x1b[H\x1b[J\x1b[1;1Ha\x1b[K\x1b[2;1Hb\x1b[K\x1b[3;1Hc\x1b[K");
  EXPECT_EQ(diff.Update("a\nB\nc\n", 80), "\x1b[2;1HB\x1b[K");
  EXPECT_EQ(diff.Update("a\nB\nc\n", 80), "");
  EXPECT_EQ(diff.Update("a\n", 80), "\x1b[2;1H\x1b[J");  // shorter: the rest is erased
  EXPECT_EQ(diff.Update("a\n", 100), "\x1b[H\x1b[J\x1b[1;1Ha\x1b[K");  // new width: all again
}

}  // namespace
}  // namespace qv::cli
