// The same expectations hold for the platform's date and time calls (Windows) and for our own
// picture code (Linux) as long as a pattern writes only digits.
#include "platform/time_format.h"

#include <gtest/gtest.h>

#include <regex>

#include "platform/clock.h"

namespace qv {
namespace {

constexpr double kSecond = 1.0 / 86400;
const DateTime kMorning = 43895 + (9 * 3600 + 7 * 60 + 3) * kSecond;  // 2020-03-05 09:07:03
const DateTime kEvening = 43895 + (21 * 3600 + 5 * 60 + 9) * kSecond;
const DateTime kMidnight = 43895;

TEST(TimeFormat, Patterns) {
  struct Case {
    DateTime time;
    const char* pattern;
    const char* expected;
  };
  const Case cases[] = {
      {kMorning, "yyyyMMddHHmmss", "20200305090703"},
      {kMorning, "", "2020-03-05 09:07:03"},
      {kMidnight, "yyyy-MM-dd HH:mm:ss", "2020-03-05 00:00:00"},
      {kMorning + 0.6 * kSecond, "HH:mm:ss", "09:07:04"},
      {kEvening, "HH:mm:ss h", "21:05:09 9"},
      {kMorning, "d/M/yy H:m:s", "5/3/20 9:7:3"},
      {kMorning, "'HH' HH", "09 09"},  // both calls read quotes
      {kMorning, "外网yyyy", "外网2020"},
      // Code page 936 reads 0x81 0x64 as one character, 0x80 as one of its own.
      {kMorning,
       "\x81"
       "dd",
       "\x81"
       "d5"},
      {kMorning,
       "\x80"
       "dd",
       "\x80"
       "05"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FormatTime(c.time, c.pattern), c.expected) << c.pattern;
  }
  EXPECT_EQ(FormatTime(kMorning), "2020-03-05 09:07:03");
}

TEST(TimeFormat, NowByTheDefaultPattern) {
  std::string before = FormatTime(CurrentTime());
  std::string now = FormatTime();
  std::string after = FormatTime(CurrentTime());
  EXPECT_TRUE(std::regex_match(now, std::regex(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d)"))) << now;
  EXPECT_LE(before, now);
  EXPECT_LE(now, after);
}

}  // namespace
}  // namespace qv
