#include "net/route_placement.h"

#include <cmath>

namespace qv {
namespace {

// A hop whose outage loss would come from its own baseline less often than this is Down.
constexpr double kDownChance = 0.001;
// ... and it must have lost at least this share of its outage probes.
constexpr double kDownShare = 0.5;
// A hop that answered is Up when its outage loss is this likely from its baseline.
constexpr double kUpChance = 0.05;

// P(X >= k) for X ~ Binomial(n, p).
double UpperTail(uint32_t k, uint32_t n, double p) {
  if (k == 0) return 1.0;
  double sum = 0.0;
  for (uint32_t i = k; i <= n; ++i) {
    const double logTerm = std::lgamma(double(n) + 1) - std::lgamma(double(i) + 1) -
                           std::lgamma(double(n - i) + 1) + i * std::log(p) +
                           (n - i) * std::log1p(-p);
    sum += std::exp(logTerm);
  }
  return sum;
}

// The hop's baseline, with half a loss in five probes assumed (see JudgeHop).
double Baseline(const HopLossFigures& hop) { return (hop.quietLost + 0.5) / (hop.quietSent + 5.0); }

// Silent in the outage, but probed too little to tell: it lost every outage probe (or had
// none), and even so few losses could come from its baseline. A hop that answered at all
// while the hops after it were lost is judged by JudgeHop alone.
bool SilentButUndecided(const HopLossFigures& hop) {
  return hop.outageLost == hop.outageSent &&
         (hop.outageSent == 0 ||
          UpperTail(hop.outageSent, hop.outageSent, Baseline(hop)) >= kDownChance);
}

}  // namespace

HopState JudgeHop(const HopLossFigures& hop) {
  if (hop.outageSent == 0) return HopState::Unsure;
  // Half a loss in five probes assumed (a baseline of 10 % before any probe), so that a hop
  // seen only a few times, or never lossy, still has a baseline above zero and below one,
  // and a few quiet probes already count against it.
  const double baseline = Baseline(hop);
  const double share = double(hop.outageLost) / hop.outageSent;
  const double chance = UpperTail(hop.outageLost, hop.outageSent, baseline);
  if (share >= kDownShare && chance < kDownChance) return HopState::Down;
  // Up needs most probes answered and a loss that its baseline explains well, so that a hop
  // behind a partial loss, which still answers now and then, does not end the walk.
  if (share < kDownShare && chance >= kUpChance) return HopState::Up;
  return HopState::Unsure;
}

PlacementZone ZoneOfHop(int32_t hop, int32_t hopCount) {
  if (hop <= 0 || hop > hopCount) return PlacementZone::Unknown;
  if (hop == hopCount) return PlacementZone::DestinationOnly;
  if (hop == 1) return PlacementZone::GatewaySide;
  if (hop <= 3) return PlacementZone::ProviderFirst;
  return PlacementZone::FurtherHops;
}

HopPlacement PlaceOutage(const std::vector<HopLossFigures>& hops) {
  if (hops.empty() || JudgeHop(hops.back()) == HopState::Up) return {};
  int32_t first = 0;  // 1-based; 0 while no hop was Down
  for (size_t i = hops.size(); i-- > 0;) {
    const HopState state = JudgeHop(hops[i]);
    if (state == HopState::Up) break;
    if (state == HopState::Down) first = int32_t(i) + 1;
  }
  if (first == 0) return {};
  // The loss may as well have begun at the hop before, when that hop was silent but probed too
  // little in the outage to be judged: the start cannot be told, and a guess would send the
  // user to the wrong door (the far site, say, when it is the provider).
  if (first > 1 && JudgeHop(hops[size_t(first) - 2]) == HopState::Unsure &&
      SilentButUndecided(hops[size_t(first) - 2])) {
    return {};
  }
  return {ZoneOfHop(first, int32_t(hops.size())), first};
}

std::string_view PlacementZoneName(PlacementZone zone) {
  switch (zone) {
    case PlacementZone::GatewaySide:
      return "gateway_side";
    case PlacementZone::ProviderFirst:
      return "provider_first_hops";
    case PlacementZone::FurtherHops:
      return "further_hops";
    case PlacementZone::DestinationOnly:
      return "destination_only";
    case PlacementZone::Unknown:
      break;
  }
  return "unknown";
}

std::string_view PlacementZoneText(PlacementZone zone) {
  switch (zone) {
    case PlacementZone::GatewaySide:
      return "网关一侧（本地线路或网关）";
    case PlacementZone::ProviderFirst:
      return "运营商的前几跳";
    case PlacementZone::FurtherHops:
      return "更远的路由（骨干网或互联）";
    case PlacementZone::DestinationOnly:
      return "只在目的地（对方站点）";
    case PlacementZone::Unknown:
      break;
  }
  return "无法判断";
}

}  // namespace qv
