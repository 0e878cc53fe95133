/*
 * Checks that UptimeTicks advances in 100-nanosecond ticks across a short sleep, and that
 * CurrentTime, a count of days, falls on whole seconds.
 */
#include "platform/clock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <thread>

namespace qv {
namespace {

TEST(Clock, UptimeCountsHundredNanosecondTicks) {
  int64_t start = UptimeTicks();
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  int64_t elapsed = UptimeTicks() - start;
  EXPECT_GE(elapsed, 40 * 10'000);  // 40 ms; timers may fire a little early
  EXPECT_LT(elapsed, 5'000 * 10'000);
}

TEST(Clock, CurrentTimeIsInWholeSeconds) {
  DateTime now = CurrentTime();
  // Days times 86400 gives seconds, which must lie within a millisecond of a whole number.
  double seconds = now * 86400;
  EXPECT_NEAR(seconds, std::round(seconds), 1e-3);
  EXPECT_GT(now, 43831.0);  // after 2020-01-01
}

}  // namespace
}  // namespace qv
