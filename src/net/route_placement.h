// Where on the route an outage of the outer host starts, from the loss of each hop over the
// outage's seconds.
//
// A router answers a TTL-limited echo with its own Time Exceeded, which many routers send
// at a limited rate. Such a hop then loses replies while it forwards everything: its loss
// does not carry on to the hops after it and must never be blamed. Loss on the path shows at
// a hop and at every hop after it, the destination included. So the outage is placed at the
// first hop from which the loss carries on to the destination.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace qv {

// One hop's probes, in route order (TTL 1 first, the destination last).
struct HopLossFigures {
  uint32_t outageSent = 0;  // probes sent while the outage lasted
  uint32_t outageLost = 0;
  uint32_t quietSent = 0;   // probes sent outside the outages: the hop's own baseline
  uint32_t quietLost = 0;
};

// Where the loss starts, as a user names it.
enum class PlacementZone {
  Unknown,          // too few probes, or the destination answered the watch meanwhile
  GatewaySide,      // the first hop: the gateway or the link to it
  ProviderFirst,    // hops 2 and 3: the provider's access network
  FurtherHops,      // hop 4 or later, before the destination: backbone, peering
  DestinationOnly,  // only the destination itself lost: the far site
};

struct HopPlacement {
  PlacementZone zone = PlacementZone::Unknown;
  int32_t hop = 0;  // 1-based position of the first hop of the loss; 0 when Unknown
};

// How one hop behaved during the outage, against its own baseline.
enum class HopState {
  Unsure,  // too few probes to tell (or none): passed over
  Down,    // lost clearly more than its baseline explains
  Up,      // answered, at no more than its usual loss
};
HopState JudgeHop(const HopLossFigures& hop);

// The rule: walking back from the destination (which must not be Up), every Down hop moves
// the start back to it, an Unsure hop is passed over, the first Up hop ends the walk.
HopPlacement PlaceOutage(const std::vector<HopLossFigures>& hops);

// The zone of the first lossy hop `hop` (1-based) on a route of `hopCount` hops, the
// destination last.
PlacementZone ZoneOfHop(int32_t hop, int32_t hopCount);

// "gateway_side", "provider_first_hops", "further_hops", "destination_only", "unknown".
std::string_view PlacementZoneName(PlacementZone zone);
// The zone in the user's words (GBK), e.g. "网关一侧（本地线路或网关）".
std::string_view PlacementZoneText(PlacementZone zone);

}  // namespace qv
