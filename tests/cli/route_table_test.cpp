// The live view's hop table and the final report's lines of the route watch.
#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <thread>

#include "cli/outputs/route_watch_output.h"
#include "platform/text_encoding.h"

namespace qv::cli {
namespace {

TEST(RouteTable, HopAddressLossAverageLast) {
  RouteFigures route;
  route.id = 1;
  // Each hop reads number, address, last hop or not, probes sent, probes lost, average ms and last
  // ms. A last of -1 shows as a time-out and -2 as a dash. Hop 3's 2 of 8 lost gives 25.0%.
  route.hops = {{1, "198.18.0.1", false, 20, 0, 1, 0},
                {2, "*", false, 20, 20, -1, -1},
                {3, "198.18.4.2", true, 8, 2, 12, -2}};
  EXPECT_EQ(RouteTableText(route),
            "路由1:  跳  地址             丢包    平均    最后\r\n"
            "        1   198.18.0.1       0.0%    1ms     0ms\r\n"
            "        2   *                100.0%  -       超时\r\n"
            "        3   198.18.4.2       25.0%   12ms    -\r\n");
  // With no route yet (id 0, no hops), the table is a single line saying it is tracing.
  EXPECT_EQ(RouteTableText(RouteFigures{}), "路由: 正在跟踪…\r\n");
}

TEST(RouteTable, AnIpv6AddressWidensItsColumnAndIsNeverCut) {
  RouteFigures route;
  route.id = 1;
  // Hop 2 has 2 of 20 lost, shown as 10.0%.
  route.hops = {{1, "fd77::1", false, 20, 0, 1, 0},
                {2, "fd77:1234:5678:9abc:def0:1234:5678:9abc", false, 20, 2, 3, 4},
                {3, "fd77:4::2", true, 8, 2, 12, -2}};
  // The address column is 17 characters wide for these IPv4 addresses. Here it is the longest
  // address (39 characters) plus two spaces, so the full IPv6 text stays whole.
  EXPECT_EQ(RouteTableText(route),
            "路由1:  跳  地址                                     丢包    平均    最后\r\n"
            "        1   fd77::1                                  0.0%    1ms     0ms\r\n"
            "        2   fd77:1234:5678:9abc:def0:1234:5678:9abc  10.0%   3ms     4ms\r\n"
            "        3   fd77:4::2                                25.0%   12ms    -\r\n");
}

TEST(RouteTable, WhyTheWatchCannotProbeInPlaceOfTheTable) {
  // Given a reason the watch cannot probe, the table is that reason alone, ended with CRLF.
  EXPECT_EQ(RouteTableText(RouteFigures{}, kRouteWatchNoIpv6Text),
            std::string(kRouteWatchNoIpv6Text) + "\r\n");
}

// An IPv6 outer host on a system without IPv6 echo: said once in the JSON events and the
// final report, nothing sent.
TEST(RouteWatchOutput, NoIpv6IsSaidOnce) {
  std::vector<std::string> json;
  std::mutex jsonMutex;
  RouteWatchServices services;
  // The outer host resolves to an IPv6 address while the system reports an IPv6 problem. Any
  // ICMPv6 echo sent fails the test through prober6.
  services.resolveAddress = [](std::string_view, const WakeEvent*) -> std::optional<IpAddress> {
    IpAddress address;
    address.family = IpFamily::V6;
    address.v6[0] = 0xfd;
    address.text = "fd00::";
    return address;
  };
  services.ipv6Problem = [] { return std::string("no IPv6"); };
  services.prober6 = [](const Echo6Request&, Echo6Reply&, const WakeEvent&) {
    ADD_FAILURE() << "sent an ICMPv6 echo";
    return EchoOutcome::NoService;
  };
  RouteWatchOutput output(
      [&](std::string line) {
        // The JSON callback may run on the watch's own thread, so the vector is filled and read
        // under the mutex.
        std::lock_guard guard(jsonMutex);
        json.push_back(std::move(line));
      },
      services);
  output.Start("fd00::", "");
  // Generously: a busy machine.
  for (int i = 0; i < 6000 && output.unavailable().empty(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  output.Stop();
  EXPECT_EQ(output.unavailable(), kRouteWatchNoIpv6Text);
  // The final report gives the reason first, then the count line with zero probes and a rate of
  // 0.00.
  EXPECT_EQ(output.ReportLines(),
            (std::vector<std::string>{std::string(kRouteWatchNoIpv6Text),
                                      "路由监视: 发出 0 个探测，平均每秒 0.00 个"}));
  std::lock_guard guard(jsonMutex);
  ASSERT_FALSE(json.empty());
  EXPECT_EQ(json[0], "{\"event\":\"route_unavailable\",\"reason\":\"" +
                         GbkToUtf8(kRouteWatchNoIpv6Text) + "\"}");
  // Exactly two events: route_unavailable with the reason converted to UTF-8, then the count at
  // the stop.
  EXPECT_EQ(json.size(), 2u);  // and the watch's own count at its stop
}

TEST(RouteMetrics, BoundedPerHopFamilies) {
  RouteFigures route;
  route.id = 2;
  route.hops = {{1, "198.18.0.1", false, 20, 0, 1, 0},
                {2, "*", false, 20, 20, -1, -1},
                {3, "198.18.4.2", true, 0, 0, -1, -2}};  // no probe yet: no series
  // Hop 2 has no answered probe (average -1), so it has a loss series but no round-trip one. Hop 3
  // has sent nothing, so it has neither. Hop 1's 1 ms average becomes 0.001 seconds.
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
  // Here there are 31 hops, each with 5 sent and 1 lost; the series stop at hop 30.
  for (int32_t i = 1; i <= 31; ++i) longRoute.hops.push_back({i, "10.0.0.1", i == 31, 5, 1, 2, 2});
  const std::string text = RouteMetricsText(longRoute);
  EXPECT_NE(text.find("hop=\"30\""), std::string::npos);
  EXPECT_EQ(text.find("hop=\"31\""), std::string::npos);
}

}  // namespace
}  // namespace qv::cli
