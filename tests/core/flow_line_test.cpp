// Flow lines read back: the exact line forms the program writes, nothing else.
#include <gtest/gtest.h>

#include "core/flow_line.h"

namespace qv {
namespace {

// One line and the kind ParseFlowLine must give it. latencyMs is checked only for Probe lines,
// where the timeout form gives -1.
struct LineCase {
  const char* line;
  FlowLineKind kind;
  int32_t latencyMs;  // for probe lines
};

// Anything off the written forms is Unreadable. That covers a torn, missing, unit-only, negative
// or overlong number, three spaces instead of four, an impossible date or hour, bytes that are not
// GBK, a trailing space, and a T between date and time.
TEST(FlowLine, ReadsTheProgramsLineFormsOnly) {
  const LineCase cases[] = {
      {"2020-03-05 09:07:03    响应时间：23ms", FlowLineKind::Probe, 23},
      {"2020-03-05 09:07:03    响应时间：0ms", FlowLineKind::Probe, 0},
      {"2020-03-05 09:07:09    超时或出现故障", FlowLineKind::Probe, -1},
      {"开始进行测试...", FlowLineKind::Start, 0},
      {"停止网络测试。", FlowLineKind::Stop, 0},
      {"", FlowLineKind::Unreadable, 0},
      {"2020-03-05 09:07:03    响应时间：2", FlowLineKind::Unreadable, 0},   // torn
      {"2020-03-05 09:07:03    响应时间：", FlowLineKind::Unreadable, 0},
      {"2020-03-05 09:07:03    响应时间：ms", FlowLineKind::Unreadable, 0},
      {"2020-03-05 09:07:03    响应时间：-5ms", FlowLineKind::Unreadable, 0},
      {"2020-03-05 09:07:03    响应时间：1234567890ms", FlowLineKind::Unreadable, 0},
      {"2020-03-05 09:07:03   响应时间：23ms", FlowLineKind::Unreadable, 0},  // three spaces
      {"2020-02-30 09:07:03    响应时间：23ms", FlowLineKind::Unreadable, 0},
      {"2020-03-05 24:00:00    响应时间：23ms", FlowLineKind::Unreadable, 0},
      {"2020-03-05 09:07:03    \xff\xfe\x81", FlowLineKind::Unreadable, 0},  // not GBK
      {"2020-03-05 09:07:03    超时或出现故障 ", FlowLineKind::Unreadable, 0},
      {"2020-03-05T09:07:03    超时或出现故障", FlowLineKind::Unreadable, 0},
  };
  for (const LineCase& c : cases) {
    FlowSample sample{-7, -7};
    EXPECT_EQ(ParseFlowLine(c.line, sample), c.kind) << c.line;
    if (c.kind == FlowLineKind::Probe) {
      EXPECT_EQ(sample.latencyMs, c.latencyMs) << c.line;
      // The parsed second must turn back into the line's first 19 characters, its stamp, so
      // parsing and StampText agree.
      EXPECT_EQ(StampText(sample.second), std::string(c.line).substr(0, 19));
    }
  }
}

// Seconds are counted from 1970-01-01 00:00:00, with leap days honoured and an impossible date
// giving -1. The round trip includes a stamp just past the largest second a signed 32-bit count
// can hold.
TEST(FlowLine, StampsCountWholeSecondsAcrossMonthsAndLeapDays) {
  EXPECT_EQ(StampSeconds("1970-01-01 00:00:00"), 0);
  EXPECT_EQ(StampSeconds("1970-01-02 00:00:01"), 86401);
  EXPECT_EQ(StampSeconds("2020-02-29 23:59:59") + 1, StampSeconds("2020-03-01 00:00:00"));
  EXPECT_EQ(StampSeconds("2019-02-29 00:00:00"), -1);
  EXPECT_EQ(StampSeconds("2000-02-29 12:00:00") + 86400 * 366, StampSeconds("2001-03-01 12:00:00"));
  for (const char* stamp : {"2020-09-13 00:00:00", "1999-12-31 23:59:59", "2038-01-19 03:14:08"}) {
    EXPECT_EQ(StampText(StampSeconds(stamp)), stamp);
  }
}

}  // namespace
}  // namespace qv
