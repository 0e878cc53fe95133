// The outage times behind quorvane_outage_seconds_total: as the diagnosis places probes, by
// its verdict at the time, and measured against simulated lines where the fault's side is
// known.
#include <gtest/gtest.h>

#include <cstdio>
#include <random>

#include "cli/outage_clock.h"
#include "cli/outputs/diagnosis_figures.h"
#include "cli/outputs/metrics_text.h"
#include "core/line_simulator.h"

namespace qv::cli {
namespace {

// The outer host down; `judged`: its outage judged on its own, so its verdict stands.
LineNow Down(Verdict verdict, bool judged = true) {
  LineNow now;
  now.anyTrouble = now.outerDown = true;
  now.verdict = verdict;
  now.outageJudged = judged;
  return now;
}
LineNow Up() { return {}; }

constexpr size_t V(Verdict v) { return size_t(v); }

// A lost probe of the outer host between good ones: sent a second after the previous stamp,
// stamped after its 5 s wait, the next sent a second after that. Six seconds down, five of
// them known while it lasts.
TEST(OutageClock, OneLostProbeIsSixSecondsDown) {
  OutageClock clock;
  clock.Add(ProbeTarget::Outer, 100, 20, Up());
  clock.Add(ProbeTarget::Outer, 106, -1, Down(Verdict::BeyondGateway));
  EXPECT_EQ(clock.DownMs(ProbeTarget::Outer)[V(Verdict::BeyondGateway)], 5000);
  clock.Add(ProbeTarget::Outer, 108, 20, Up());
  EXPECT_EQ(clock.DownMs(ProbeTarget::Outer)[V(Verdict::BeyondGateway)], 6000);
  clock.Add(ProbeTarget::Outer, 109, 20, Up());
  EXPECT_EQ(clock.DownMs(ProbeTarget::Outer), (std::array<int64_t, kVerdictCount>{0, 6000, 0, 0, 0}));
  EXPECT_EQ(clock.DownMs(ProbeTarget::Gateway), (std::array<int64_t, kVerdictCount>{}));
}

// Time counted stays where it went when the verdict changes; the gateway's own losses while
// the outer host answers are the gateway's alone; a stamp set back is left out.
TEST(OutageClock, TimeWaitsForAVerdictThatStands) {
  OutageClock clock;
  clock.Add(ProbeTarget::Outer, 100, 20, Up());
  clock.Add(ProbeTarget::Outer, 106, -1, Down(Verdict::Local, false));
  clock.Add(ProbeTarget::Outer, 112, -1, Down(Verdict::Mixed, false));
  EXPECT_EQ(clock.DownMs(ProbeTarget::Outer), (std::array<int64_t, kVerdictCount>{}));
  clock.Add(ProbeTarget::Outer, 118, -1, Down(Verdict::BeyondGateway, true));
  EXPECT_EQ(clock.DownMs(ProbeTarget::Outer)[V(Verdict::BeyondGateway)], 17000);
  clock.Add(ProbeTarget::Outer, 120, 20, Up());
  // A brief one: where the verdict stood at its end.
  clock.Add(ProbeTarget::Outer, 126, -1, Down(Verdict::Local, false));
  clock.Add(ProbeTarget::Outer, 128, 20, Up());
  EXPECT_EQ(clock.DownMs(ProbeTarget::Outer), (std::array<int64_t, kVerdictCount>{6000, 18000, 0, 0, 0}));
}

TEST(OutageClock, EachStretchGoesToTheVerdictOfItsTime) {
  struct Step {
    ProbeTarget target;
    int64_t second;
    int32_t latencyMs;
    LineNow now;
  };
  const ProbeTarget G = ProbeTarget::Gateway, O = ProbeTarget::Outer;
  const Step steps[] = {
      {O, 100, 20, Up()},
      {G, 100, 2, Up()},
      {G, 106, -1, Up()},                           // gateway down from 101 s, outer answers
      {O, 106, -1, Down(Verdict::Unknown)},         // outer down from 101 s
      {G, 112, -1, Down(Verdict::Unknown)},         // both: 106..112 s to unknown
      {O, 112, -1, Down(Verdict::Local)},           // 106..112 s to local
      {O, 111, -1, Down(Verdict::BeyondGateway)},   // set back: nothing
      {G, 113, 2, Down(Verdict::Local)},            // gateway back, sent 113 s
      {O, 114, 30, Up()},                           // outer back, sent 113 s: local
  };
  OutageClock clock;
  for (const Step& s : steps) clock.Add(s.target, s.second, s.latencyMs, s.now);
  EXPECT_EQ(clock.DownMs(O), (std::array<int64_t, kVerdictCount>{7000, 0, 0, 0, 5000}));
  EXPECT_EQ(clock.DownMs(G), (std::array<int64_t, kVerdictCount>{1000, 0, 0, 5000, 6000}));
}

ProbeUpdate ProbeAt(ProbeTarget target, const FlowSample& sample) {
  ProbeUpdate u;
  u.target = target;
  u.timeText = StampText(sample.second);
  u.latencyMs = sample.latencyMs;
  u.status = sample.latencyMs < 0 ? 11010 : 0;
  u.bucket = ClassifyLatency(sample.latencyMs).bucket;
  return u;
}

struct Fed {
  FiguresSnapshot figures;
  SessionDiagnosis diagnosis;
};

// A simulated session through the program's own listeners, each probe when its line is
// written (by stamp, the gateway first within a second, as the workers interleave).
Fed Feed(const sim::SimulatedSession& s) {
  FiguresBook book({"gw", "ww"}, [] { return 0.0; });
  LiveDiagnosis diagnosis({});
  DiagnosisFigures listener(diagnosis, book);
  size_t g = 0, o = 0;
  while (g < s.gateway.size() || o < s.outer.size()) {
    const bool gatewayFirst =
        o == s.outer.size() || (g < s.gateway.size() && s.gateway[g].second <= s.outer[o].second);
    const ProbeUpdate u = gatewayFirst ? ProbeAt(ProbeTarget::Gateway, s.gateway[g++])
                                       : ProbeAt(ProbeTarget::Outer, s.outer[o++]);
    book.OnProbe(u);
    listener.OnProbe(u);
  }
  return {book.Snapshot(), diagnosis.Finish()};
}

int64_t Sum(const std::array<int64_t, kVerdictCount>& by) {
  int64_t n = 0;
  for (int64_t ms : by) n += ms;
  return n;
}

// Per kind of fault, over many sessions: the share of the outer host's time down that went
// to the side the fault really was on, and the time down against the diagnosis' outages
// (equal when every outage ended; of one still open at the stop, the part whose verdict had
// not settled is not counted, and the rest reaches the outer host's latest stamp, the
// diagnosis' the latest of either target).
TEST(OutageSeconds, GoToTheSideOfTheFaultInSimulatedSessions) {
  struct Expect {
    const char* className;
    Verdict truth;
    double minShare;
  };
  const Expect expects[] = {
      {"local outage 30-90 s", Verdict::Local, 0.9},
      {"beyond outage 30-90 s", Verdict::BeyondGateway, 0.9},
      {"ping-limiting gateway + beyond outage", Verdict::BeyondGateway, 0.9},
      {"ping-limiting gateway + local outage", Verdict::Local, 0.9},
      {"dead gateway + beyond outage", Verdict::Unknown, 0.95},
      {"beyond outage open at the stop", Verdict::BeyondGateway, 0.85},
      {"local outage open at the stop", Verdict::Local, 0.85},
  };
  constexpr size_t kSessions = 200;
  std::printf("%-40s %8s %8s %8s %8s %8s %7s\n", "class (truth)", "local", "beyond", "mixed",
              "gw_only", "unknown", "right");
  for (const Expect& e : expects) {
    const auto classes = sim::Classes();
    const auto c = std::find_if(classes.begin(), classes.end(),
                                [&](const sim::SessionClass& k) { return k.name == e.className; });
    ASSERT_NE(c, classes.end()) << e.className;
    std::mt19937_64 rng(26);
    std::array<int64_t, kVerdictCount> total{};
    for (size_t i = 0; i < kSessions; ++i) {
      const sim::SimulatedSession s = sim::Simulate(c->make(rng), rng);
      const Fed fed = Feed(s);
      const auto& down = fed.figures[Index(ProbeTarget::Outer)].downMs;
      for (size_t v = 0; v < kVerdictCount; ++v) total[v] += down[v];
      int64_t stretches = 0;
      bool open = false;
      for (const Stretch& st : fed.diagnosis.stretches) {
        if (st.kind != StretchKind::Outage) continue;
        stretches += st.DurationMs();
        open = open || st.openAtEnd;
      }
      if (open) {
        ASSERT_LE(Sum(down), stretches + 6000) << e.className << " session " << i;
      } else {
        ASSERT_EQ(Sum(down), stretches) << e.className << " session " << i;
      }
    }
    const double share = double(total[V(e.truth)]) / double(Sum(total));
    std::printf("%-40s %7.1fs %7.1fs %7.1fs %7.1fs %7.1fs %6.1f%%\n", e.className,
                total[0] / 1000.0 / kSessions, total[1] / 1000.0 / kSessions,
                total[2] / 1000.0 / kSessions, total[3] / 1000.0 / kSessions,
                total[4] / 1000.0 / kSessions, 100 * share);
    EXPECT_GE(share, e.minShare) << e.className;
  }
}

// A gateway that answers about 20 pings a minute while the outer host answers every probe:
// the outer host was never down and nothing is put before the gateway; the gateway's silences
// are its own.
TEST(OutageSeconds, AGatewayThatLimitsPingIsNoLocalFault) {
  std::mt19937_64 rng(26);
  for (int i = 0; i < 50; ++i) {
    sim::World world;
    world.sessionS = 300;
    world.gatewayLimitsPing = true;
    const Fed fed = Feed(sim::Simulate(world, rng));
    EXPECT_EQ(Sum(fed.figures[Index(ProbeTarget::Outer)].downMs), 0);
    const auto& gateway = fed.figures[Index(ProbeTarget::Gateway)].downMs;
    EXPECT_GT(gateway[V(Verdict::GatewayOnly)], 0);
    EXPECT_EQ(Sum(gateway), gateway[V(Verdict::GatewayOnly)]);
    EXPECT_FALSE(fed.figures.session.line.anyTrouble);
    const std::string text = MetricsText(fed.figures);
    EXPECT_NE(text.find("quorvane_diagnosis_verdict{verdict=\"none\"} 1\n"), std::string::npos);
    EXPECT_NE(text.find("quorvane_diagnosis_verdict{verdict=\"local\"} 0\n"), std::string::npos);
    EXPECT_NE(text.find("quorvane_gateway_reference{reference=\"limits_ping\"} 1\n"),
              std::string::npos);
    EXPECT_NE(text.find("quorvane_outage_seconds_total{target=\"outer\",verdict=\"local\"} 0\n"),
              std::string::npos);
  }
}

}  // namespace
}  // namespace qv::cli
