// The route log file's lines and the placement texts, byte for byte.
#include "net/route_log_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qv {
namespace {

// Route 2 has three hops: one that answered, a silent "*" hop, and the destination, which is
// flagged true.
RouteFigures ThreeHops() {
  RouteFigures route;
  route.id = 2;
  // Judging by the minute lines, the fields are: hop, address, destination flag, sent, lost,
  // average and last time. A last time of -1 prints as the time-out text and -2 as "-", and an
  // average of -1 prints as "-". Lost 3 of 10 gives "30.0%", with one decimal.
  route.hops = {{1, "10.0.0.1", false, 12, 0, 1, 1},
                {2, "*", false, 12, 12, -1, -1},
                {3, "203.0.113.9", true, 10, 3, 25, -2}};
  return route;
}

// Each event's first line starts with the stamp passed in. Found, changed and minute share one
// route, so only their layout differs. The placed event adds one line for each hop's outage and
// quiet figures.
TEST(RouteLogText, LinesOfEachEvent) {
  RouteEvent found;
  found.kind = RouteEventKind::RouteFound;
  found.route = ThreeHops();
  RouteEvent changed = found;
  changed.kind = RouteEventKind::RouteChanged;
  changed.previousRouteId = 1;
  RouteEvent minute = found;
  minute.kind = RouteEventKind::Minute;
  RouteEvent placed;
  placed.kind = RouteEventKind::Placed;
  // From 1000 to 25400 ms is 24.4 s, written as 24 seconds. The true flag adds the still-in-outage
  // note. The printed start time comes from the second stamp argument, not from the 1000.
  placed.outage = {1000, 25400, 4, true, 2, {PlacementZone::ProviderFirst, 2}, "10.0.0.2",
                   "10.0.0.1", {{5, 0, 20, 0}, {5, 5, 20, 1}}};
  struct Case {
    const RouteEvent* event;
    std::vector<std::string> lines;
  };
  const std::vector<Case> table{
      {&found,
       {"2020-03-05 09:07:03    路由2：", "    第1跳 10.0.0.1", "    第2跳 *",
        "    第3跳 203.0.113.9(目的地)"}},
      {&changed,
       {"2020-03-05 09:07:03    路由变化：路由1 -> 路由2：", "    第1跳 10.0.0.1", "    第2跳 *",
        "    第3跳 203.0.113.9(目的地)"}},
      {&minute,
       {"2020-03-05 09:07:03    路由2 第1跳 10.0.0.1 发送:12 丢失:0 丢包率:0.0% 平均:1ms 最后:1ms",
        "2020-03-05 09:07:03    路由2 第2跳 * 发送:12 丢失:12 丢包率:100.0% 平均:- 最后:超时",
        "2020-03-05 09:07:03    路由2 第3跳 203.0.113.9(目的地) 发送:10 丢失:3 丢包率:30.0% "
        "平均:25ms 最后:-"}},
      {&placed,
       {"2020-03-05 09:07:03    外网中断 开始:2020-03-05 09:06:38 约:24秒 丢失:4次(停止时仍在中断) "
        "路由2：从第2跳 10.0.0.2 起丢包，一直到目的地（第1跳 10.0.0.1 之前正常）：运营商的前几跳",
        "    第1跳 中断时 发送:5 丢失:0  平时 发送:20 丢失:0",
        "    第2跳 中断时 发送:5 丢失:5  平时 发送:20 丢失:1"}},
  };
  for (const Case& c : table) {
    EXPECT_EQ(RouteEventLines(*c.event, "2020-03-05 09:07:03", "2020-03-05 09:06:38"), c.lines);
  }
}

// A destination-only placement names just the destination. Other zones name the first losing hop,
// plus the last normal hop when previousAddress is set. An empty placement gives the cannot-tell
// text.
TEST(RouteLogText, PlacementTexts) {
  OutagePlacement outage;
  outage.routeId = 1;
  outage.placement = {PlacementZone::DestinationOnly, 3};
  outage.address = "203.0.113.9";
  outage.previousAddress = "10.0.0.2";
  EXPECT_EQ(PlacementText(outage),
            "路由1：只有目的地 203.0.113.9 不回应，各跳正常：只在目的地（对方站点）");
  outage.placement = {PlacementZone::GatewaySide, 1};
  outage.address = "10.0.0.1";
  outage.previousAddress.clear();
  EXPECT_EQ(PlacementText(outage),
            "路由1：从第1跳 10.0.0.1 起丢包，一直到目的地：网关一侧（本地线路或网关）");
  outage.placement = {};
  EXPECT_EQ(PlacementText(outage),
            "路由1：无法判断在哪一跳（中断期间各跳的探测太少，或目的地仍回应路由探测）");
  // With routeId 0, the text no longer names a route; it says there is no route yet.
  outage.routeId = 0;
  EXPECT_EQ(PlacementText(outage), "还没有路由，无法判断在哪一跳");
}

}  // namespace
}  // namespace qv
