// The placement rule on hand-made hop figures: which hop each kind of loss is placed at.
#include "net/route_placement.h"

#include <gtest/gtest.h>

#include <vector>

namespace qv {
namespace {

// A hop over a 10-probe outage with `lost` of them lost, after 100 quiet probes of which
// `quietLost` were lost.
HopLossFigures Hop(uint32_t lost, uint32_t quietLost = 0, uint32_t sent = 10) {
  // The order is outage sent, outage lost, quiet sent, quiet lost. So Hop(6, 60) lost 6 of 10
  // during the outage, and 60 of its 100 quiet probes before it.
  return {sent, lost, 100, quietLost};
}

// The destination, the last hop, must have lost. The placement is then the first hop of the
// unbroken run of losing hops that ends at it, where partial loss such as 7 of 10 still counts.
// The zone then follows from that hop's position. A rate-limiting hop does not break a run it sits
// inside. Before the run, it is passed over when its outage loss matches its usual loss.
TEST(RoutePlacement, FirstHopFromWhichLossCarriesOn) {
  struct Case {
    const char* what;
    std::vector<HopLossFigures> hops;
    HopPlacement expected;
  };
  // A placement comes out empty when the hop that would start the run cannot be judged: it had no
  // outage probes, has only a 5-probe baseline, or lost every outage probe against a high
  // baseline. A single lost probe is also too few, while two lost probes against a clean baseline
  // suffice.
  const std::vector<Case> table{
      {"loss from hop 3 on",
       {Hop(0), Hop(0), Hop(10), Hop(10), Hop(10)},
       {PlacementZone::ProviderFirst, 3}},
      {"loss from hop 1 on", {Hop(10), Hop(10), Hop(10), Hop(10)}, {PlacementZone::GatewaySide, 1}},
      {"loss from hop 4 on",
       {Hop(0), Hop(0), Hop(0), Hop(9), Hop(10), Hop(10)},
       {PlacementZone::FurtherHops, 4}},
      {"only the destination",
       {Hop(0), Hop(1), Hop(0), Hop(10)},
       {PlacementZone::DestinationOnly, 4}},
      {"a rate-limiting hop 2 before the loss: never blamed",
       {Hop(0), Hop(6, 60), Hop(0), Hop(10), Hop(10)},
       {PlacementZone::FurtherHops, 4}},
      {"a rate-limiting hop 2 probed often enough in the outage: passed over",
       {Hop(0), Hop(6, 60, 10), Hop(10), Hop(10)},
       {PlacementZone::ProviderFirst, 3}},
      {"a rate-limiting hop 2 that lost its 4 outage probes: the loss may begin there",
       {Hop(0), Hop(4, 60, 4), Hop(10), Hop(10)},
       {}},
      {"a rate-limiting hop behind the loss",
       {Hop(0), Hop(10), Hop(10, 60), Hop(10)},
       {PlacementZone::ProviderFirst, 2}},
      {"a hop without probes in the outage just before the loss: the start cannot be told",
       {Hop(0), Hop(0, 0, 0), Hop(10), Hop(10)},
       {}},
      {"a hop without probes in the outage further back is passed over",
       {Hop(0), Hop(0, 0, 0), Hop(0), Hop(10), Hop(10)},
       {PlacementZone::FurtherHops, 4}},
      {"a short piece on a new route: the hop before the destination lost its 2 probes, and "
       "5 quiet ones are too short a baseline to judge them",
       {Hop(0), Hop(0), Hop(0), {2, 2, 5, 0}, Hop(5, 0, 5)},
       {}},
      {"the same with the hop's long clean baseline: placed there",
       {Hop(0), Hop(0), Hop(0), Hop(2, 0, 2), Hop(5, 0, 5)},
       {PlacementZone::FurtherHops, 4}},
      {"partial loss: a hop that still answers now and then",
       {Hop(0), Hop(0), Hop(7), Hop(8), Hop(7)},
       {PlacementZone::ProviderFirst, 3}},
      {"the destination answered the watch", {Hop(0), Hop(10), Hop(0)}, {}},
      {"no probes at all", {Hop(0, 0, 0), Hop(0, 0, 0)}, {}},
      {"one lost probe of a hop without a baseline tells nothing", {Hop(0), {1, 1, 0, 0}}, {}},
      {"one lost probe, even against a clean baseline, tells nothing", {Hop(0), Hop(1, 0, 1)}, {}},
      {"two lost probes against a clean baseline are enough",
       {Hop(0), Hop(2, 0, 2)},
       {PlacementZone::DestinationOnly, 2}},
      {"no hops", {}, {}},
  };
  // Zone and hop are checked apart, so a right zone at the wrong hop still fails, and the row's
  // text names which case did.
  for (const Case& c : table) {
    const HopPlacement placed = PlaceOutage(c.hops);
    EXPECT_EQ(placed.zone, c.expected.zone) << c.what;
    EXPECT_EQ(placed.hop, c.expected.hop) << c.what;
  }
}

// In a 5-hop route, hop 1 is the gateway side, hops 2 and 3 the provider's first hops, hop 4 a
// further hop, and hop 5 the destination. A lone hop is the destination, not the gateway. Hops
// outside 1 to the count are Unknown.
TEST(RoutePlacement, ZonesByPosition) {
  EXPECT_EQ(ZoneOfHop(1, 5), PlacementZone::GatewaySide);
  EXPECT_EQ(ZoneOfHop(2, 5), PlacementZone::ProviderFirst);
  EXPECT_EQ(ZoneOfHop(3, 5), PlacementZone::ProviderFirst);
  EXPECT_EQ(ZoneOfHop(4, 5), PlacementZone::FurtherHops);
  EXPECT_EQ(ZoneOfHop(5, 5), PlacementZone::DestinationOnly);
  EXPECT_EQ(ZoneOfHop(1, 1), PlacementZone::DestinationOnly);
  EXPECT_EQ(ZoneOfHop(0, 5), PlacementZone::Unknown);
  EXPECT_EQ(ZoneOfHop(6, 5), PlacementZone::Unknown);
  // PlacementZoneName gives a fixed identifier for each zone, separate from the display texts that
  // PlacementText writes.
  EXPECT_EQ(PlacementZoneName(PlacementZone::FurtherHops), "further_hops");
}

}  // namespace
}  // namespace qv
