// The live view's hop table and the final report's lines of the route watch.
#include <gtest/gtest.h>

#include "cli/outputs/route_watch_output.h"

namespace qv::cli {
namespace {

TEST(RouteTable, HopAddressLossAverageLast) {
  RouteFigures route;
  route.id = 1;
  route.hops = {{1, "198.18.0.1", false, 20, 0, 1, 0},
                {2, "*", false, 20, 20, -1, -1},
                {3, "198.18.4.2", true, 8, 2, 12, -2}};
  EXPECT_EQ(RouteTableText(route),
            "路由1:  跳  地址             丢包    平均    最后\r\n"
            "        1   198.18.0.1       0.0%    1ms     0ms\r\n"
            "        2   *                100.0%  -       超时\r\n"
            "        3   198.18.4.2       25.0%   12ms    -\r\n");
  EXPECT_EQ(RouteTableText(RouteFigures{}), "路由: 正在跟踪…\r\n");
}

}  // namespace
}  // namespace qv::cli
