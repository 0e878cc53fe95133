#include "speed/speed_result.h"

#include <gtest/gtest.h>

#include <string>

namespace qv {
namespace {

struct AfterCase {
  std::string line, marker, expected;
};

TEST(SpeedResult, TextAfterLast) {
  const AfterCase cases[] = {
      {"     Server: Example Net (id 7)", "er: ", "Example Net (id 7)"},
      {"Server: Peer: x", "er: ", "x"},        // the last occurrence
      {"SERVER: Example", "er: ", "Example"},  // letters without case
      {"ISP: Example ISP", "er: ", ""},        // marker missing
      {"ISP: ", ": ", ""},                     // nothing behind it
      {"a: b: c", ": ", "c"},
      {"服务器: 上海", ": ", "上海"},
  };
  for (const AfterCase& c : cases) {
    EXPECT_EQ(TextAfterLast(c.line, c.marker), c.expected) << c.line << " / " << c.marker;
  }
}

struct BetweenCase {
  std::string line, start, end, expected;
};

TEST(SpeedResult, TextBetween) {
  const BetweenCase cases[] = {
      {"Latency:  12.34 ms (jitter)", ":", "(", "  12.34 ms "},
      {"Latency:  12.34 ms", ":", "(", ""},         // no end marker
      {"Latency  12.34 ms (x)", ":", "(", ""},      // no start marker
      {"a(b:c(d", ":", "(", "c"},                   // the end marker behind the start
      {"a:(b", ":", "(", ""},                       // right behind each other
      {"x:", ":", "(", ""},                         // start marker at the very end
      {"id=\"7\" rest", "id=#引号", "#引号", "7"},  // the quote placeholder
      {"KEY=v;", "key=", ";", "v"},                 // letters without case
  };
  for (const BetweenCase& c : cases) {
    EXPECT_EQ(TextBetween(c.line, c.start, c.end), c.expected) << c.line;
  }
}

struct RateCase {
  std::string speed, expected;
};

TEST(SpeedResult, AddByteRate) {
  const RateCase cases[] = {
      {"94.12Mbps", "94.12Mbps(≈11.77MB/s)"},
      {"100Mbps", "100Mbps(≈12.5MB/s)"},  // trailing zeros dropped
      {"40.55MBPS", "40.55MBPS(≈5.07MB/s)"},
      {"0.03Mbps", "0.03Mbps(≈3.75KB/s)"},
      {"0.00Mbps", "0.00Mbps(≈0KB/s)"},
      {"0.04Mbps", "0.04Mbps(≈0.01MB/s)"},  // 0.005 rounds up, away from zero
      {"Mbps", "Mbps(≈0KB/s)"},             // no figure in front reads as 0
      {"12.34ms", "12.34ms"},
      {"", ""},
      {"94.12Kbps", "94.12Kbps"},
  };
  for (const RateCase& c : cases) EXPECT_EQ(AddByteRate(c.speed), c.expected) << c.speed;
}

TEST(SpeedResult, RefusesFewerThanEightPieces) {
  const SpeedResult seven = ParseSpeedOutput("1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n");
  EXPECT_FALSE(seven.ok());
  EXPECT_EQ(seven.failure, "测试结果未能反馈，请重试！");
  EXPECT_EQ(seven.server, "");
  const SpeedResult eight = ParseSpeedOutput("1\r\n2\r\n3\r\nServer: s\r\n5\r\n6\r\n7\r\n8");
  EXPECT_TRUE(eight.ok());
  EXPECT_EQ(eight.server, "s");
}

// A real test prints a few KB; whatever lies behind the first MiB is never looked at, so a
// result that only begins there is no result, and one in front of it is found.
TEST(SpeedResult, OnlyTheFirstMebibyteCounts) {
  const std::string figures = "Server: s\r\n5\r\n6\r\n7\r\n8\r\n";
  const std::string tail(2 * kSpeedOutputLimit, 'y');
  const std::string front(kSpeedOutputLimit - 4, 'x');
  EXPECT_FALSE(ParseSpeedOutput(front + "\r\n2\r\n3\r\n" + figures).ok());
  EXPECT_FALSE(ParseSpeedOutput("1\r\n2\r\n3\r\n" + front + figures).ok());
  const SpeedResult found = ParseSpeedOutput("1\r\n2\r\n3\r\n" + figures + tail);
  EXPECT_TRUE(found.ok());
  EXPECT_EQ(found.server, "s");
}

TEST(SpeedResult, LfLineEndsBecomeCrLf) {
  EXPECT_EQ(CrLfLineEnds("a\nb\r\nc\n\n"), "a\r\nb\r\nc\r\n\r\n");
  EXPECT_EQ(CrLfLineEnds("\n"), "\r\n");
  EXPECT_EQ(CrLfLineEnds("no end"), "no end");
}

}  // namespace
}  // namespace qv
