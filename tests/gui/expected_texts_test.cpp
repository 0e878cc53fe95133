// The harness's own derivation of the expected texts, checked against worked examples, so that
// a fault in it cannot hide a fault of the program.
#include "harness/expected_texts.h"

#include <gtest/gtest.h>

namespace qv::gui {
namespace {

TEST(ExpectedTexts, SummaryOfTwelveProbes) {
  // 10 replies under 80 ms, one of 120 ms, one failure.
  const BucketCounts counts = {10, 1, 0, 0, 0, 0, 0, 1};
  EXPECT_EQ(Summary(counts),
            "次数:  12  , 丢包:8.33% , 快:83.33%\r\n  中:8.33% ,   缓:0.00% , 慢:0.00% ");
  EXPECT_EQ(Summary({0, 0, 0, 0, 0, 0, 0, 1}),
            "次数:  1   , 丢包:100.00%, 快:0.00% \r\n  中:0.00% ,   缓:0.00% , 慢:0.00% ");
}

TEST(ExpectedTexts, ReportLines) {
  EXPECT_EQ(BucketReport({1, 2, 3, 4, 5, 6, 7, 8}),
            "80ms ≤≯0ms   数：1          160ms≤≯80ms  数：2\r\n"
            "240ms≤≯160ms 数：3          400ms≤≯240ms 数：4\r\n"
            "640ms≤≯400ms 数：5          999ms≤≯640ms 数：6\r\n"
            "≥1000ms未超时 数：7          超时(≥5000ms) 数：8");
}

TEST(ExpectedTexts, AverageLeavesFailuresOut) {
  EXPECT_EQ(AverageCaption(0, {10, -1, 40}), "IP地址测试结果   平均速度：20ms");
  EXPECT_EQ(AverageCaption(1, {-1}), "外网地址测试结果   平均速度：0ms");
  EXPECT_EQ(AverageCaption(1, {0, 1}), "外网地址测试结果   平均速度：1ms");  // 0.5 rounds up
}

TEST(ExpectedTexts, ProbeLines) {
  EXPECT_EQ(ProbeLineLatency("2020-03-05 09:07:03    响应时间：23ms"), 23);
  EXPECT_EQ(ProbeLineLatency("2020-03-05 09:07:09    超时或出现故障"), -1);
  for (const char* other :
       {"2020-03-05 09:07:03   响应时间：23ms", "2020-03-05 09:07:03    响应时间：ms",
        "2020-3-05 09:07:03    响应时间：23ms", "停止网络测试。", ""})
    EXPECT_EQ(ProbeLineLatency(other), -2) << other;
}

}  // namespace
}  // namespace qv::gui
