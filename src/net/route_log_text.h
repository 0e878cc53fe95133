// The texts of the route watch (GBK): the lines of its log file beside the outer host's flow
// file, and the placement of an outage as the final report and the live view say it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "net/route_watch_state.h"

namespace qv {

inline constexpr std::string_view kRouteLogFileName = "4.路由记录.txt";
inline constexpr std::string_view kRouteLogTitle = "路由记录（每条路由的各跳，每分钟各跳的丢包和延迟，外网中断在哪一跳开始）";

// "第4跳 198.18.3.1 发送:12 丢失:3 丢包率:25.0% 平均:3ms 最后:超时"
std::string HopFiguresText(const RouteHopFigures& hop);

// "路由1：从第4跳 198.18.3.1 起丢包，一直到目的地：更远的路由（骨干网或互联）", or why the
// outage could not be placed.
std::string PlacementText(const OutagePlacement& outage);

// The lines an event adds to the log file. `stamp` is the event's time; `outageStart` the
// start of a placed outage, both "yyyy-MM-dd HH:mm:ss".
std::vector<std::string> RouteEventLines(const RouteEvent& event, std::string_view stamp,
                                         std::string_view outageStart);

}  // namespace qv
