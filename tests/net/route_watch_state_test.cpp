// The route watch's schedule and route keeping, driven probe by probe with scripted answers.
#include "net/route_watch_state.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace qv {
namespace {

constexpr const char* kDestination = "203.0.113.9";

// Answers a probe by its TTL: the address at that TTL ("" silent), the destination beyond.
using Network = std::function<WatchAnswer(uint8_t ttl)>;

Network Path(std::vector<std::string> routers) {
  return [routers](uint8_t ttl) {
    WatchAnswer answer;
    if (ttl <= routers.size()) {
      answer.from = routers[ttl - 1];
      answer.answered = !answer.from.empty();
    } else {
      answer.from = kDestination;
      answer.answered = answer.fromDestination = true;
    }
    answer.roundTripMs = answer.answered ? 1 : 0;
    return answer;
  };
}

struct Driver {
  RouteWatchState state{kDestination, 0};
  int64_t now = 0;
  std::vector<int64_t> sends;
  std::vector<RouteEvent> events;

  // Runs the watch until `untilMs`, each probe taking 1 ms (or the wait when silent).
  void RunUntil(int64_t untilMs, const Network& network) {
    while (now < untilMs) {
      int64_t wake = untilMs;
      const auto probe = state.Next(now, wake);
      if (!probe) {
        now = std::min(std::max(wake, now + 1), untilMs);
        continue;
      }
      sends.push_back(now);
      const WatchAnswer answer = network(probe->ttl);
      const int64_t end = now + (answer.answered ? 1 : int64_t(kWatchWaitMs));
      state.Done(*probe, now, end, answer);
      now = end;
      for (RouteEvent& e : state.TakeEvents()) events.push_back(std::move(e));
    }
  }
  int32_t Count(RouteEventKind kind) const {
    int32_t n = 0;
    for (const RouteEvent& e : events) n += e.kind == kind;
    return n;
  }
};

TEST(RouteWatchState, FindsTheRouteAndProbesEachHopEveryFiveSeconds) {
  Driver d;
  d.RunUntil(60000, Path({"10.0.0.1", "10.0.0.2", "10.0.0.3"}));
  ASSERT_EQ(d.Count(RouteEventKind::RouteFound), 1);
  const RouteFigures figures = d.state.CurrentFigures();
  ASSERT_EQ(figures.hops.size(), 4u);
  EXPECT_EQ(figures.hops[1].address, "10.0.0.2");
  EXPECT_TRUE(figures.hops[3].destination);
  EXPECT_EQ(figures.hops[3].address, kDestination);
  // Each of the four hops about once every 5 s: 12 a minute, the trace's probes besides.
  for (const RouteHopFigures& hop : figures.hops) {
    EXPECT_GE(hop.sent, 11u) << hop.position;
    EXPECT_LE(hop.sent, 14u) << hop.position;
  }
  // Never more than 4 a second, traces included.
  for (size_t i = 1; i < d.sends.size(); ++i) EXPECT_GE(d.sends[i] - d.sends[i - 1], kWatchSpacingMs);
}

TEST(RouteWatchState, TellsARouteChangeFromLostProbes) {
  struct Case {
    const char* what;
    std::vector<std::string> later;  // the path from 60 s on
    int32_t changes;
  };
  const std::vector<Case> table{
      {"the same path", {"10.0.0.1", "10.0.0.2", "10.0.0.3"}, 0},
      {"another router at hop 2", {"10.0.0.1", "10.9.0.2", "10.0.0.3"}, 1},
      {"a shorter route", {"10.0.0.1", "10.0.0.2"}, 1},
      {"a longer route", {"10.0.0.1", "10.0.0.2", "10.0.0.3", "10.0.0.4"}, 1},
      // Hops 3 and 4 silent, the destination answering only at TTL 5: its probes at its own
      // distance were lost, the route is the same.
      {"silent hops, the destination further out", {"10.0.0.1", "10.0.0.2", "", ""}, 0},
  };
  for (const Case& c : table) {
    Driver d;
    d.RunUntil(60000, Path({"10.0.0.1", "10.0.0.2", "10.0.0.3"}));
    d.RunUntil(60000 + kRetraceIntervalMs + 10000, Path(c.later));
    EXPECT_EQ(d.Count(RouteEventKind::RouteChanged), c.changes) << c.what;
    EXPECT_EQ(d.state.routeCount(), 1 + c.changes) << c.what;
  }
}

TEST(RouteWatchState, AnotherRouterAtAHopTracesAtOnce) {
  Driver d;
  d.RunUntil(30000, Path({"10.0.0.1", "10.0.0.2", "10.0.0.3"}));
  d.RunUntil(45000, Path({"10.0.0.1", "10.9.0.2", "10.9.0.3"}));
  ASSERT_EQ(d.Count(RouteEventKind::RouteChanged), 1);
  const RouteEvent& changed = d.events.back().kind == RouteEventKind::RouteChanged
                                  ? d.events.back()
                                  : d.events[d.events.size() - 2];
  EXPECT_EQ(changed.previousRouteId, 1);
  EXPECT_EQ(changed.route.id, 2);
  EXPECT_EQ(changed.route.hops[1].address, "10.9.0.2");
  // The new route's figures start from nothing; the old route's are kept apart.
  EXPECT_LT(d.state.CurrentFigures().hops[0].sent, 6u);
}

TEST(RouteWatchState, PlacesOnlyOutagesOfThreeLostProbes) {
  Driver d;
  const Network path = Path({"10.0.0.1", "10.0.0.2"});
  d.RunUntil(30000, path);
  d.state.NoteOuterProbe(30000, true);
  d.state.NoteOuterProbe(36000, true);
  d.state.NoteOuterProbe(42000, false);  // two lost: not placed
  d.RunUntil(50000, path);
  d.state.NoteOuterProbe(50000, true);
  d.state.NoteOuterProbe(56000, true);
  d.state.NoteOuterProbe(62000, true);
  d.state.Finish(65000);  // open at the stop: placed
  for (RouteEvent& e : d.state.TakeEvents()) d.events.push_back(std::move(e));
  ASSERT_EQ(d.Count(RouteEventKind::Placed), 1);
  for (const RouteEvent& e : d.events) {
    if (e.kind != RouteEventKind::Placed) continue;
    EXPECT_TRUE(e.outage.openAtEnd);
    EXPECT_EQ(e.outage.lostProbes, 3);
    EXPECT_EQ(e.outage.startMs, 50000);
    EXPECT_EQ(e.outage.hops.size(), 3u);
  }
}

}  // namespace
}  // namespace qv
