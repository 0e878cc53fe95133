#include "platform/stop_signal.h"

#include <gtest/gtest.h>

#include <thread>

namespace qv {
namespace {

using namespace std::chrono_literals;

TEST(StopSignal, AWaitRunsItsIntervalWithoutAStop) {
  StopSignal stop;
  const auto start = std::chrono::steady_clock::now();
  EXPECT_TRUE(stop.WaitFor(30ms));
  EXPECT_GE(std::chrono::steady_clock::now() - start, 30ms);
}

TEST(StopSignal, AnEarlierStopEndsTheWaitAtOnceUntilReset) {
  StopSignal stop;
  stop.Request();
  EXPECT_TRUE(stop.Requested());
  EXPECT_FALSE(stop.WaitFor(std::chrono::hours(1)));
  stop.Reset();
  EXPECT_FALSE(stop.Requested());
  EXPECT_TRUE(stop.WaitFor(1ms));
}

// A stop requested from another thread at any moment around the start of the wait ends it:
// many rounds, so that some requests land just before the waiting begins.
TEST(StopSignal, NoRequestIsLostAroundTheStartOfTheWait) {
  for (int round = 0; round < 300; ++round) {
    StopSignal stop;
    std::thread stopper([&] { stop.Request(); });
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(stop.WaitFor(10s));
    stopper.join();
    ASSERT_LT(std::chrono::steady_clock::now() - start, 5s) << "round " << round;
  }
}

}  // namespace
}  // namespace qv
