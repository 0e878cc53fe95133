/*
 * Checks how a single latency is sorted into a bucket and a colour, and how samples build a
 * running mean and per-bucket counts. It also checks how those feed the caption, summary and
 * bucket report texts. Feed follows the worker's order: AddSample updates the stats, then the
 * sample's bucket number is bumped in a BucketCounts that holds each count as text. The texts are
 * compared byte for byte, padding and CRLF included.
 */
#include "core/latency_stats.h"
#include "util/text_ops.h"

#include <gtest/gtest.h>

#include <vector>

namespace qv {
namespace {

struct ClassCase {
  int32_t latencyMs;
  LatencyBucket bucket;
  LatencyColour colour;
};

// Each upper mark belongs to its own bucket, so 80 is Bucket80 and 81 is Bucket160. Colours are
// coarser: 81 to 240 share Medium, every non-failure from 401 up is Slow, and -1 is Failure in
// Bucket5000.
TEST(ClassifyLatency, UpperMarksAreInclusive) {
  constexpr auto C0 = LatencyColour::Failure, C1 = LatencyColour::Fast, C2 = LatencyColour::Medium,
                 C3 = LatencyColour::Slowish, C4 = LatencyColour::Slow;
  const ClassCase cases[] = {
      {0, LatencyBucket::Bucket80, C1},      {80, LatencyBucket::Bucket80, C1},
      {81, LatencyBucket::Bucket160, C2},    {160, LatencyBucket::Bucket160, C2},
      {161, LatencyBucket::Bucket240, C2},   {240, LatencyBucket::Bucket240, C2},
      {241, LatencyBucket::Bucket400, C3},   {400, LatencyBucket::Bucket400, C3},
      {401, LatencyBucket::Bucket640, C4},   {640, LatencyBucket::Bucket640, C4},
      {641, LatencyBucket::Bucket999, C4},   {999, LatencyBucket::Bucket999, C4},
      {1000, LatencyBucket::Bucket1000, C4}, {4999, LatencyBucket::Bucket1000, C4},
      {-1, LatencyBucket::Bucket5000, C0},
  };
  for (const ClassCase& c : cases) {
    const LatencyClass got = ClassifyLatency(c.latencyMs);
    EXPECT_EQ(got.bucket, c.bucket) << c.latencyMs;
    EXPECT_EQ(got.colour, c.colour) << c.latencyMs;
  }
}

// Feeds samples the way the worker does and returns the stats and counts.
struct Fed {
  LatencyStats stats;
  // Counts start as ZeroBucketCounts, the texts BumpBucketCount reads back and raises.
  BucketCounts counts = ZeroBucketCounts();
};

Fed Feed(const std::vector<int32_t>& latencies) {
  Fed fed;
  for (int32_t latency : latencies) {
    AddSample(fed.stats, latency);
    // The bucket's enum value is the bucket number BumpBucketCount takes.
    BumpBucketCount(fed.counts, static_cast<int32_t>(ClassifyLatency(latency).bucket));
  }
  return fed;
}

// A failure raises the count but leaves the mean of 10 and 40 at 20. A session whose only sample
// fails shows 0 ms and 100% loss.
TEST(AddSample, FailureKeepsTheAverageButCounts) {
  Fed fed = Feed({10, -1, 40});
  EXPECT_EQ(fed.stats.count, 3);
  EXPECT_DOUBLE_EQ(fed.stats.mean, 20.0);
  EXPECT_EQ(AverageCaption(ProbeTarget::Outer, fed.stats), "外网地址测试结果   平均速度：20ms");

  Fed firstFails = Feed({-1});
  EXPECT_EQ(AverageCaption(ProbeTarget::Gateway, firstFails.stats),
            "IP地址测试结果   平均速度：0ms");
  EXPECT_EQ(SummaryText(firstFails.stats, firstFails.counts),
            "次数:  1   , 丢包:100.00%, 快:0.00% \r\n  中:0.00% ,   缓:0.00% , 慢:0.00% ");
}

// The braces give count and mean: a mean of 12.5 shows as 13 and 12.49 as 12.
TEST(AverageCaption, RoundsHalfAwayFromZero) {
  EXPECT_EQ(AverageCaption(ProbeTarget::Gateway, {2, 12.5}), "IP地址测试结果   平均速度：13ms");
  EXPECT_EQ(AverageCaption(ProbeTarget::Gateway, {2, 12.49}), "IP地址测试结果   平均速度：12ms");
}

// Ten 10 ms replies, one 120 and one loss give a loss of 1/12 = 8.33%, fast of 10/12 = 83.33% and
// medium of 1/12 = 8.33%. The count is centred in six columns with the odd space on the right, and
// percentages are padded on the right.
TEST(SummaryText, TwelveProbeExampleIsPaddedExactly) {
  std::vector<int32_t> latencies(10, 10);
  latencies.push_back(120);
  latencies.push_back(-1);
  Fed fed = Feed(latencies);
  EXPECT_EQ(SummaryText(fed.stats, fed.counts),
            "次数:  12  , 丢包:8.33% , 快:83.33%\r\n  中:8.33% ,   缓:0.00% , 慢:0.00% ");
}

// A six-digit count and 100.00% already fill their width, so they get no spaces. Setting counts[0]
// makes every sample fast.
TEST(SummaryText, WideCountsAndFullPercentagesGetNoSpaces) {
  Fed fed;
  fed.stats = {123456, 10.0};
  fed.counts[0] = "123456";
  EXPECT_EQ(SummaryText(fed.stats, fed.counts),
            "次数:123456, 丢包:0.00% , 快:100.00%\r\n  中:0.00% ,   缓:0.00% , 慢:0.00% ");
}

// Each share is rounded by itself, so three 33.33% values stand without being adjusted to reach
// 100%.
TEST(SummaryText, PercentagesAreRoundedEachByItself) {
  Fed fed = Feed({10, 100, 300});  // three thirds: 33.33% each, 99.99% together
  EXPECT_EQ(SummaryText(fed.stats, fed.counts),
            "次数:  3   , 丢包:0.00% , 快:33.33%\r\n  中:33.33%,   缓:33.33%, 慢:0.00% ");
}

// Each of the eight labels shows its count text exactly as given, two labels to a line joined by
// CRLF.
TEST(BucketReportText, ShowsTheCountTextsInTheirLabels) {
  BucketCounts counts = {"1", "2", "3", "4", "5", "6", "7", "8"};
  EXPECT_EQ(BucketReportText(counts),
            "80ms ≤≯0ms   数：1          160ms≤≯80ms  数：2\r\n"
            "240ms≤≯160ms 数：3          400ms≤≯240ms 数：4\r\n"
            "640ms≤≯400ms 数：5          999ms≤≯640ms 数：6\r\n"
            "≥1000ms未超时 数：7          超时(≥5000ms) 数：8");
}

// Bucket numbers count from 1, so bumping 3 raises index 2, read from 41abc as 41 and written back
// as 42. Numbers below 1 or above 8 clamp to the first or last text, so 0 bumps index 0, 9 bumps
// index 7, -5 reads index 0 and 100 reads index 7.
TEST(BumpBucketCount, ClampsTheBucketNumberAndCountsFromTheText) {
  BucketCounts counts = ZeroBucketCounts();
  counts[2] = "41abc";  // a box text is read up to its first non-digit
  BumpBucketCount(counts, 3);
  BumpBucketCount(counts, 0);
  BumpBucketCount(counts, 9);
  BumpBucketCount(counts, 9);
  EXPECT_EQ(counts, (BucketCounts{"1", "0", "42", "0", "0", "0", "0", "2"}));
  EXPECT_EQ(ReadBucketCount(counts, -5), 1);
  EXPECT_EQ(ReadBucketCount(counts, 100), 2);
}

// With both sides on, an odd spare space goes to the right. One flag pads only that side, neither
// flag returns the text as it is, and a text at or over the width is kept whole. 外网 takes four of
// the six columns.
TEST(PadToWidth, SplitsTheOddSpaceToTheRight) {
  struct Case {
    const char* text;
    int32_t width;
    bool left, right;
    const char* expected;
  } cases[] = {
      {"12", 6, true, true, "  12  "},       {"123", 6, true, true, " 123  "},
      {"ab", 5, true, false, "   ab"},       {"ab", 5, false, true, "ab   "},
      {"ab", 5, false, false, "ab"},         {"abcdef", 6, true, true, "abcdef"},
      {"abcdefg", 6, true, true, "abcdefg"}, {"外网", 6, false, true, "外网  "},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PadToWidth(c.text, c.width, c.left, c.right), c.expected) << c.text;
  }
}

// The gateway label starts with two spaces and IP, the outer one with its own prefix, and a
// failure shows the timeout word instead of a number.
TEST(FloatLabelText, PrefixesTheTarget) {
  EXPECT_EQ(FloatLabelText(ProbeTarget::Gateway, 23), "  IP:23ms");
  EXPECT_EQ(FloatLabelText(ProbeTarget::Outer, -1), "外网:超时");
}

}  // namespace
}  // namespace qv
