// The route watch against a simulated network: many sessions per kind of fault, each with
// its own random draw, and how often the outage is placed at the right hop.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <deque>
#include <random>
#include <string>
#include <vector>

#include "net/route_watch_state.h"

namespace qv {
namespace {

// One path: hop i (0-based) is reached over links 0..i; each link loses a packet in each
// direction with its chance; each hop drops its own answer with its chance (a router that
// limits its Time Exceeded replies, a destination that stopped answering).
struct Path {
  std::vector<std::string> addresses;  // the destination last
  std::vector<double> linkLoss;
  std::vector<double> answerDrop;
};

struct Fault {
  int64_t fromMs = 0, toMs = 0;
  size_t link = 0;        // its link loses `loss` in both directions meanwhile
  double loss = 1.0;
  bool destinationSilent = false;  // instead: the destination answers nothing meanwhile
};

struct Scenario {
  const char* name;
  Path path;
  Fault fault;
  int32_t expectedHop;  // 1-based
  int32_t neverHop = 0;  // a rate-limiting hop that must never be named
  Path changedPath;      // when set: the route from changeMs on
  int64_t changeMs = 0;
};

Path MakePath(size_t hops, const char* prefix, double lightLoss = 0.0) {
  Path path;
  for (size_t i = 0; i + 1 < hops; ++i) path.addresses.push_back(prefix + std::to_string(i + 1));
  path.addresses.push_back("203.0.113.9");
  path.linkLoss.assign(hops, lightLoss);
  path.answerDrop.assign(hops, 0.0);
  return path;
}

class SimulatedNetwork {
 public:
  SimulatedNetwork(const Scenario& scenario, uint32_t seed) : s_(scenario), random_(seed) {}

  const Path& PathAt(int64_t ms) const {
    return !s_.changedPath.addresses.empty() && ms >= s_.changeMs ? s_.changedPath : s_.path;
  }

  // Whether a packet to position `hop` and its answer came through, at `ms`.
  bool Through(size_t hop, int64_t ms) {
    const Path& path = PathAt(ms);
    for (size_t i = 0; i <= hop; ++i) {
      double loss = path.linkLoss[i];
      if (ms >= s_.fault.fromMs && ms < s_.fault.toMs && !s_.fault.destinationSilent &&
          i == s_.fault.link) {
        loss = 1.0 - (1.0 - loss) * (1.0 - s_.fault.loss);
      }
      if (Chance(loss) || Chance(loss)) return false;
    }
    double drop = path.answerDrop[hop];
    if (hop + 1 == path.addresses.size() && s_.fault.destinationSilent &&
        ms >= s_.fault.fromMs && ms < s_.fault.toMs) {
      drop = 1.0;
    }
    return !Chance(drop);
  }

  int32_t RoundTrip(size_t hop) { return int32_t(2 * (hop + 1) + random_() % 3); }

  // A probe with `ttl` towards the destination.
  WatchAnswer Answer(uint8_t ttl, int64_t ms) {
    const Path& path = PathAt(ms);
    const size_t hop = std::min<size_t>(ttl, path.addresses.size()) - 1;
    WatchAnswer answer;
    if (!Through(hop, ms)) return answer;
    answer.answered = true;
    answer.from = path.addresses[hop];
    answer.fromDestination = hop + 1 == path.addresses.size();
    answer.roundTripMs = RoundTrip(hop);
    return answer;
  }

 private:
  bool Chance(double p) { return p > 0 && std::uniform_real_distribution<>(0, 1)(random_) < p; }
  const Scenario& s_;
  std::mt19937 random_;
};

struct SessionOutcome {
  std::vector<OutagePlacement> placements;
  int32_t routeChanges = 0;
};

// A session of `lengthMs`: the outer worker's probes (5 s wait, 1 s pause) and the watch's,
// in time order on one simulated clock.
SessionOutcome RunSession(const Scenario& scenario, uint32_t seed, int64_t lengthMs) {
  SimulatedNetwork network(scenario, seed);
  RouteWatchState watch("203.0.113.9", 0);
  SessionOutcome outcome;
  int64_t outerSend = 300;  // the outer worker's next send
  bool outerLost = false;
  int64_t outerEnd = 0;
  auto outerStep = [&](int64_t untilMs) {
    while (outerSend <= untilMs) {
      const Path& path = network.PathAt(outerSend);
      const size_t last = path.addresses.size() - 1;
      outerLost = !network.Through(last, outerSend);
      outerEnd = outerSend + (outerLost ? 5000 : network.RoundTrip(last));
      if (outerEnd > untilMs) return;
      watch.NoteOuterProbe(outerSend, outerLost);
      outerSend = outerEnd + 1000;
    }
  };
  auto take = [&] {
    for (RouteEvent& event : watch.TakeEvents()) {
      if (event.kind == RouteEventKind::Placed) outcome.placements.push_back(event.outage);
      if (event.kind == RouteEventKind::RouteChanged) ++outcome.routeChanges;
    }
  };
  int64_t now = 0;
  while (now < lengthMs) {
    int64_t wake = now + 1000;
    const std::optional<WatchProbe> probe = watch.Next(now, wake);
    if (!probe) {
      const int64_t next = std::max(now + 1, std::min(wake, outerEnd > now ? outerEnd : wake));
      outerStep(next);
      now = next;
      take();
      continue;
    }
    const WatchAnswer answer = network.Answer(probe->ttl, now);
    const int64_t end = now + (answer.answered ? answer.roundTripMs : int64_t(kWatchWaitMs));
    outerStep(end);
    watch.Done(*probe, now, end, answer);
    now = end;
    take();
  }
  watch.Finish(now);
  take();
  return outcome;
}

std::vector<Scenario> Scenarios() {
  std::vector<Scenario> list;
  const Fault outage{120000, 160000, 0, 1.0, false};
  for (size_t link = 0; link < 5; ++link) {
    Fault fault = outage;
    fault.link = link;
    list.push_back({"loss from hop k on", MakePath(6, "10.0.0."), fault, int32_t(link) + 1});
  }
  {
    Path limited = MakePath(6, "10.0.0.");
    limited.answerDrop[1] = 0.6;
    Fault fault = outage;
    fault.link = 3;
    list.push_back({"rate-limiting hop 2, loss from hop 4", limited, fault, 4, 2});
    Fault beyond = outage;
    beyond.link = 1;
    Path limited3 = MakePath(6, "10.0.0.");
    limited3.answerDrop[2] = 0.6;
    list.push_back({"rate-limiting hop 3 behind loss from hop 2", limited3, beyond, 2});
    Path limitedBefore = MakePath(6, "10.0.0.");
    limitedBefore.answerDrop[2] = 0.6;
    list.push_back({"rate-limiting hop 3 just before loss from hop 4", limitedBefore, fault, 4, 3});
    Fault silent = outage;
    silent.destinationSilent = true;
    list.push_back({"rate-limiting hop 2, destination silent", limited, silent, 6, 2});
  }
  {
    Fault silent = outage;
    silent.destinationSilent = true;
    list.push_back({"destination silent", MakePath(6, "10.0.0."), silent, 6});
  }
  {
    Fault fault{200000, 240000, 3, 1.0, false};
    Scenario changed{"route change, then loss from hop 4", MakePath(6, "10.0.0."), fault, 4};
    changed.changedPath = MakePath(6, "10.9.9.");
    changed.changedPath.addresses[0] = "10.0.0.1";
    changed.changeMs = 60000;
    list.push_back(changed);
  }
  {
    Fault fault = outage;
    fault.link = 2;
    list.push_back({"light random loss, loss from hop 3", MakePath(6, "10.0.0.", 0.003), fault, 3});
    Fault partial = outage;
    partial.link = 2;
    partial.loss = 0.9;
    list.push_back({"90 % loss from hop 3 on", MakePath(6, "10.0.0."), partial, 3});
  }
  return list;
}

TEST(RouteWatchSimulation, PlacesEachOutageAtTheRightHop) {
  constexpr int kSessions = 100;
  std::printf("%-54s %s\n", "case", "right / sessions");
  for (const Scenario& scenario : Scenarios()) {
    int right = 0, blamedLimiter = 0, changesSeen = 0;
    for (int i = 0; i < kSessions; ++i) {
      const SessionOutcome outcome = RunSession(scenario, 1000u * uint32_t(i) + 7, 270000);
      // Right: the fault's outage was placed, and every piece of it that names a hop names the
      // right one (a piece too short to tell may name none), as the lab counts it.
      bool named = false, wrong = false;
      for (const OutagePlacement& placed : outcome.placements) {
        if (placed.endMs < scenario.fault.fromMs || placed.startMs > scenario.fault.toMs) continue;
        if (placed.placement.hop == 0) continue;
        named = true;
        wrong = wrong || placed.placement.hop != scenario.expectedHop;
      }
      const bool placedRight = named && !wrong;
      for (const OutagePlacement& placed : outcome.placements) {
        if (scenario.neverHop != 0 && placed.placement.hop == scenario.neverHop) ++blamedLimiter;
      }
      if (!placedRight && std::getenv("QV_SIM_VERBOSE")) {
        for (const OutagePlacement& placed : outcome.placements) {
          std::printf("  session %d: %lld..%lld lost %d hop %d:", i, (long long)placed.startMs,
                      (long long)placed.endMs, placed.lostProbes, placed.placement.hop);
          for (const HopLossFigures& h : placed.hops) {
            std::printf(" %u/%u(%u/%u)", h.outageLost, h.outageSent, h.quietLost, h.quietSent);
          }
          std::printf("\n");
        }
      }
      right += placedRight;
      changesSeen += outcome.routeChanges > 0;
    }
    std::printf("%-50s hop %d  %3d / %d\n", scenario.name, scenario.expectedHop, right, kSessions);
    EXPECT_GE(right * 20, kSessions * 19) << scenario.name << " hop " << scenario.expectedHop;
    EXPECT_EQ(blamedLimiter, 0) << scenario.name;
    if (!scenario.changedPath.addresses.empty()) {
      EXPECT_EQ(changesSeen, kSessions) << scenario.name << ": the change was not noticed";
    }
  }
}

}  // namespace
}  // namespace qv
