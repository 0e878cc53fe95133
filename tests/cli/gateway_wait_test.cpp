// --wait-gateway's wait, with a scripted adapter list in place of the machine's.
#include "cli/gateway_wait.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "support/adapters.h"

namespace qv::cli {
namespace {

using test::Adapter;

// The route comes on the fourth scan: nothing, nothing, an adapter without a gateway, then one
// with. The wait is said once, and the first adapter that has a gateway is the answer.
TEST(GatewayWait, ScansAgainUntilAnAdapterHasAGateway) {
  const std::vector<std::vector<AdapterInfo>> scans = {
      {}, {}, {Adapter("eth0", "0.0.0.0")}, {Adapter("eth0", "0.0.0.0"), Adapter("wlan0", "192.0.2.1")}};
  size_t scanned = 0;
  GatewayWait wait([&] { return scans[std::min(scanned++, scans.size() - 1)]; },
                   std::chrono::milliseconds(1));
  int said = 0;
  const std::optional<AdapterInfo> found = wait.Wait([&] { ++said; });
  ASSERT_TRUE(found);
  EXPECT_EQ(found->description, "wlan0");
  EXPECT_EQ(found->gateway, "192.0.2.1");
  EXPECT_EQ(scanned, 4u);
  EXPECT_EQ(said, 1);
}

TEST(GatewayWait, AGatewayAtOnceIsNoWait) {
  GatewayWait wait([] { return std::vector{Adapter("eth0", "198.18.0.1")}; },
                   std::chrono::hours(1));
  int said = 0;
  EXPECT_EQ(wait.Wait([&] { ++said; })->gateway, "198.18.0.1");
  EXPECT_EQ(said, 0);
}

// A stop ends the wait between scans however long the pause (an hour here), and a stop that
// came first means no scan at all.
TEST(GatewayWait, AStopEndsTheWait) {
  std::atomic<int> scanned = 0;
  GatewayWait wait([&] { ++scanned; return std::vector<AdapterInfo>{}; }, std::chrono::hours(1));
  std::atomic<bool> waiting = false;
  std::optional<AdapterInfo> found = Adapter("x", "x");
  std::thread waiter([&] { found = wait.Wait([&] { waiting = true; }); });
  while (!waiting) std::this_thread::yield();
  wait.Stop();
  waiter.join();
  EXPECT_FALSE(found);
  EXPECT_EQ(scanned, 1);

  GatewayWait stopped([&] { ++scanned; return std::vector{Adapter("eth0", "198.18.0.1")}; },
                      std::chrono::hours(1));
  stopped.Stop();
  EXPECT_FALSE(stopped.Wait([] {}));
  EXPECT_EQ(scanned, 1);
}

}  // namespace
}  // namespace qv::cli
