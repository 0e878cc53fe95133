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

TEST(RouteMetrics, BoundedPerHopFamilies) {
  RouteFigures route;
  route.id = 2;
  route.hops = {{1, "198.18.0.1", false, 20, 0, 1, 0},
                {2, "*", false, 20, 20, -1, -1},
                {3, "198.18.4.2", true, 0, 0, -1, -2}};  // no probe yet: no series
  EXPECT_EQ(RouteMetricsText(route),
            "# HELP quorvane_route_number The route watch's current route (1 the first of the "
            "session, one more at each change; 0 none yet).\n"
            "# TYPE quorvane_route_number gauge\n"
            "quorvane_route_number{target=\"outer\"} 2\n"
            "# HELP quorvane_route_hop_loss_ratio Share of the route watch's probes of a hop that "
            "were lost, since the current route was found.\n"
            "# TYPE quorvane_route_hop_loss_ratio gauge\n"
            "quorvane_route_hop_loss_ratio{target=\"outer\",hop=\"1\"} 0.0000\n"
            "quorvane_route_hop_loss_ratio{target=\"outer\",hop=\"2\"} 1.0000\n"
            "# HELP quorvane_route_hop_rtt_average_seconds Average round trip of a hop's answered "
            "route watch probes, since the current route was found.\n"
            "# TYPE quorvane_route_hop_rtt_average_seconds gauge\n"
            "quorvane_route_hop_rtt_average_seconds{target=\"outer\",hop=\"1\"} 0.001\n");
  // At most 30 hops, whatever the route's length.
  RouteFigures longRoute;
  longRoute.id = 1;
  for (int32_t i = 1; i <= 31; ++i) longRoute.hops.push_back({i, "10.0.0.1", i == 31, 5, 1, 2, 2});
  const std::string text = RouteMetricsText(longRoute);
  EXPECT_NE(text.find("hop=\"30\""), std::string::npos);
  EXPECT_EQ(text.find("hop=\"31\""), std::string::npos);
}

}  // namespace
}  // namespace qv::cli
