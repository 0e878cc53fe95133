/*
 * Turns the watch's figures, placements and events into the GBK lines of the route log.
 * RouteEventLines picks the lines for each event kind and builds them from HopName, HopFiguresText
 * and PlacementText. Only the first line of a route or outage event carries the stamp, and the
 * lines after it are indented continuations. Every line of a minute event is stamped.
 */
#include "net/route_log_text.h"

#include "util/conversions.h"

namespace qv {
namespace {

std::string LossShare(uint32_t lost, uint32_t sent) {
  // No probes sent gives "-" instead of a division by zero; 3 lost of 12 sent gives 25.0%.
  if (sent == 0) return "-";
  return FixedText(100.0 * lost / sent, 1) + "%";
}

std::string MsText(int32_t ms) { return ms < 0 ? std::string("-") : IntText(ms) + "ms"; }

// Only -1 marks a lost last probe and shows the timeout word. Any other negative, such as the -2
// that a minute's reset leaves, falls through to "-".
std::string LastText(int32_t ms) {
  if (ms == -1) return "超时";
  return MsText(ms);
}

std::string HopName(const RouteHopFigures& hop) {
  return "第" + IntText(hop.position) + "跳 " + hop.address + (hop.destination ? "(目的地)" : "");
}

}  // namespace

std::string HopFiguresText(const RouteHopFigures& hop) {
  return HopName(hop) + " 发送:" + IntText(int32_t(hop.sent)) + " 丢失:" +
         IntText(int32_t(hop.lost)) + " 丢包率:" + LossShare(hop.lost, hop.sent) +
         " 平均:" + MsText(hop.averageMs) + " 最后:" + LastText(hop.lastMs);
}

std::string PlacementText(const OutagePlacement& outage) {
  const std::string route = "路由" + IntText(outage.routeId) + "：";
  // A route id of 0 is taken as no route. It is checked before the zone because such an outage has
  // no hop to name.
  if (outage.routeId == 0) return "还没有路由，无法判断在哪一跳";
  const HopPlacement& placed = outage.placement;
  if (placed.zone == PlacementZone::Unknown) {
    return route + "无法判断在哪一跳（中断期间各跳的探测太少，或目的地仍回应路由探测）";
  }
  if (placed.zone == PlacementZone::DestinationOnly) {
    return route + "只有目的地 " + outage.address + " 不回应，各跳正常：" +
           std::string(PlacementZoneText(placed.zone));
  }
  // The hop before names the router whose forward path the loss begins on.
  const std::string before = outage.previousAddress.empty()
                                 ? std::string()
                                 : "（第" + IntText(placed.hop - 1) + "跳 " +
                                       outage.previousAddress + " 之前正常）";
  // The loss is placed from this hop on, all the way to the destination.
  return route + "从第" + IntText(placed.hop) + "跳 " + outage.address + " 起丢包，一直到目的地" +
         before + "：" + std::string(PlacementZoneText(placed.zone));
}

std::vector<std::string> RouteEventLines(const RouteEvent& event, std::string_view stamp,
                                         std::string_view outageStart) {
  const std::string at(stamp);
  std::vector<std::string> lines;
  switch (event.kind) {
    case RouteEventKind::RouteFound:
    case RouteEventKind::RouteChanged: {
      lines.push_back(at + "    " +
                      (event.kind == RouteEventKind::RouteFound
                           ? "路由" + IntText(event.route.id) + "："
                           : "路由变化：路由" + IntText(event.previousRouteId) + " -> 路由" +
                                 IntText(event.route.id) + "："));
      for (const RouteHopFigures& hop : event.route.hops) lines.push_back("    " + HopName(hop));
      break;
    }
    case RouteEventKind::Minute:
      for (const RouteHopFigures& hop : event.route.hops) {
        lines.push_back(at + "    路由" + IntText(event.route.id) + " " + HopFiguresText(hop));
      }
      break;
    case RouteEventKind::Placed: {
      const OutagePlacement& o = event.outage;
      // The length is rounded to the nearest second: 19600 ms gives (19600 + 500) / 1000 = 20.
      lines.push_back(at + "    外网中断 开始:" + std::string(outageStart) + " 约:" +
                      IntText(int32_t((o.endMs - o.startMs + 500) / 1000)) + "秒 丢失:" +
                      IntText(o.lostProbes) + "次" + (o.openAtEnd ? "(停止时仍在中断)" : "") +
                      " " + PlacementText(o));
      // One row per hop in route order, numbered from 1 by index, with the outage and quiet counts
      // that PlaceOutage judged.
      for (size_t i = 0; i < o.hops.size(); ++i) {
        const HopLossFigures& h = o.hops[i];
        lines.push_back("    第" + IntText(int32_t(i) + 1) + "跳 中断时 发送:" +
                        IntText(int32_t(h.outageSent)) + " 丢失:" +
                        IntText(int32_t(h.outageLost)) + "  平时 发送:" +
                        IntText(int32_t(h.quietSent)) + " 丢失:" + IntText(int32_t(h.quietLost)));
      }
      break;
    }
  }
  return lines;
}

}  // namespace qv
