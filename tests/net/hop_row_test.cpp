// The hop line and the texts in it.
#include "net/hop_row.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qv {
namespace {

// The hop is right-aligned in three columns and the address left-aligned in fifteen, each followed
// by three spaces. A longer value is printed whole and pushes the rest along: "1000" and the
// 17-character address keep three spaces after them.
TEST(HopLine, PadsHopLeftAndAddressRightWithoutCutting) {
  struct Case {
    HopRow row;
    std::string line;
  };
  const std::vector<Case> table{
      {{"1", "192.168.1.1", "<10ms"}, "Hop:  1   IP:192.168.1.1       Time:<10ms"},
      {{"7", "*", "超时"}, "Hop:  7   IP:*                 Time:超时"},
      {{"12", "10.20.30.40", "35ms"}, "Hop: 12   IP:10.20.30.40       Time:35ms"},
      {{"255", "255.255.255.255", "1200ms"}, "Hop:255   IP:255.255.255.255   Time:1200ms"},
      {{"1000", "1234567890.123456", "9ms"}, "Hop:1000   IP:1234567890.123456   Time:9ms"},
  };
  for (const Case& c : table) EXPECT_EQ(HopLine(c.row), c.line) << c.line;
}

// Below 10 the text is "<10ms", from 10 through 1200 it is the number with "ms", and above 1200 it
// is the time-out text. 4000000000 shows that a value near the top of uint32_t still falls to the
// time-out.
TEST(HopTimeText, TenAndTwelveHundredAreTheEdges) {
  const std::vector<std::pair<uint32_t, std::string>> table{
      {0, "<10ms"},     {9, "<10ms"},   {10, "10ms"},          {35, "35ms"},
      {1200, "1200ms"}, {1201, "超时"}, {4000000000u, "超时"},
  };
  for (const auto& [ms, text] : table) EXPECT_EQ(HopTimeText(ms), text) << ms;
}

// Negative and small sizes become 32, and anything above 128 becomes 128.
TEST(TraceDataSize, ClampsTo32Through128) {
  const std::vector<std::pair<int32_t, int32_t>> table{
      {-5, 32}, {10, 32}, {31, 32}, {32, 32}, {64, 64}, {128, 128}, {129, 128}, {500, 128},
  };
  for (const auto& [asked, sent] : table) EXPECT_EQ(ClampTraceDataSize(asked), sent) << asked;
  // TraceData does no clamping of its own: asked for 3, it gives three bytes.
  EXPECT_EQ(TraceData(3), "aaa");
}

// The window's rule for its stored and typed size, which the terminal's trace shares.
TEST(TraceDataSizeFromText, LeadingNumberClampedTo32To128) {
  // Only the leading digits count, so "77x" gives 77. Text with no leading number gives 32.
  // "99999999999", too large for 32 bits, still lands on 128 rather than on some small value.
  const std::pair<const char*, int32_t> cases[] = {
      {"", 32},    {"abc", 32},  {"-5", 32},   {"31", 32},           {"32", 32},  {"10", 32},
      {"77x", 77}, {"128", 128}, {"129", 128}, {"99999999999", 128}, {"500", 128}};
  for (const auto& [text, size] : cases) EXPECT_EQ(TraceDataSizeFromText(text), size) << text;
}

}  // namespace
}  // namespace qv
