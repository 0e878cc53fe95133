// Where the fault lay. Hand-made timelines are written as a probe worker makes them: a reply
// is stamped one second after the one before it, a loss six seconds after (its 5 s wait, then
// the pause). The classifier itself is measured against the line simulator below.
#include "core/diagnosis.h"

#include <gtest/gtest.h>

#include <string_view>
#include <vector>

#include "core/diagnosis_text.h"
#include "core/live_diagnosis.h"
#include "line_simulator.h"

namespace qv {
namespace {

constexpr int64_t kStart = 1'600'000'000;
constexpr int32_t kCalmMs = 2;
constexpr int32_t kHighMs = 800;  // above the default threshold of 500

// '.' a calm reply, 'h' a high reply, 'x' a loss.
std::vector<FlowSample> Probes(std::string_view pattern, int64_t start = kStart) {
  std::vector<FlowSample> samples;
  int64_t second = start;
  for (char c : pattern) {
    second += c == 'x' ? 6 : 1;
    samples.push_back({second, c == 'x' ? -1 : c == 'h' ? kHighMs : kCalmMs});
  }
  return samples;
}

std::vector<Verdict> VerdictsOf(const SessionDiagnosis& d, StretchKind kind) {
  std::vector<Verdict> out;
  for (const Stretch& s : d.stretches) {
    if (s.kind == kind) out.push_back(s.verdict);
  }
  return out;
}

std::string Calm(size_t n) { return std::string(n, '.'); }

struct ScenarioCase {
  const char* name;
  std::string gateway;
  std::string outer;
  std::vector<Verdict> outages;  // in time order
  Verdict headline;
  bool anyTrouble;
  GatewayReference gateway_ = GatewayReference::Usable;
};

TEST(Diagnosis, ScenariosGiveTheirVerdicts) {
  const ScenarioCase cases[] = {
      {"shared outage",
       Calm(30) + "xxxx" + Calm(30),
       Calm(30) + "xxxx" + Calm(30),
       {Verdict::Local},
       Verdict::Local,
       true},
      {"provider outage",
       Calm(120),
       Calm(30) + "xxxx" + Calm(30),
       {Verdict::BeyondGateway},
       Verdict::BeyondGateway,
       true},
      // The gateway is back after four losses; the outer host loses six more.
      {"gateway back halfway",
       Calm(200) + "xxxx" + Calm(80),
       Calm(200) + "xxxxxxxxxx" + Calm(30),
       {Verdict::Mixed},
       Verdict::Mixed,
       true},
      {"gateway-only trouble", Calm(30) + "xxx" + Calm(30), Calm(120), {}, Verdict::Unknown, false},
      {"outer high ping beyond",
       Calm(60),
       Calm(30) + "hhhh" + Calm(30),
       {},
       Verdict::BeyondGateway,
       true},
      {"outer high ping with a slow gateway",
       Calm(30) + std::string(6, 'h') + Calm(30),
       Calm(30) + "hhhh" + Calm(30),
       {},
       Verdict::Local,
       true},
      // A wrong gateway address: nothing to hold the outage against.
      {"dead gateway",
       std::string(60, 'x'),
       Calm(30) + "xxxx" + Calm(30),
       {Verdict::Unknown},
       Verdict::Unknown,
       true,
       GatewayReference::NeverAnswered},
      // The session started while the line was down: no baseline to judge the outage alone
      // against, but the rates of the whole session (both lost the same) say local.
      {"shared outage at the start",
       "xxxx" + Calm(60),
       "xxxx" + Calm(60),
       {Verdict::Local},
       Verdict::Local,
       true},
  };
  for (const ScenarioCase& c : cases) {
    SCOPED_TRACE(c.name);
    const SessionDiagnosis d = Diagnose(Probes(c.gateway), Probes(c.outer), {});
    EXPECT_EQ(VerdictsOf(d, StretchKind::Outage), c.outages);
    EXPECT_EQ(d.headline, c.headline);
    EXPECT_EQ(d.anyTrouble, c.anyTrouble);
    EXPECT_EQ(d.gateway, c.gateway_);
  }
}

// An outage runs from its first lost probe's send to the first good probe's send, each placed
// at the latest time the stamps allow (a lost probe's stamp less the 5 s wait; a probe sent a
// pause after its predecessor's stamp), or to the latest stamp when it never ended.
TEST(Diagnosis, OutagesRunFromSendToSend) {
  const auto outer = Probes(Calm(10) + "xxx" + Calm(10) + "xx");
  const SessionDiagnosis d = Diagnose(Probes(Calm(60)), outer, {});
  ASSERT_EQ(d.Count(StretchKind::Outage), 2u);
  const Stretch& first = d.stretches[0];
  EXPECT_EQ(first.startMs, outer[10].second * 1000 - 5000);
  EXPECT_EQ(first.endMs, (outer[12].second + 1) * 1000);
  EXPECT_EQ(first.badProbes, 3u);
  EXPECT_FALSE(first.openAtEnd);
  const Stretch& open = d.stretches[1];
  EXPECT_TRUE(open.openAtEnd);
  EXPECT_EQ(open.startMs, outer[23].second * 1000 - 5000);
  EXPECT_EQ(open.endMs, (kStart + 60) * 1000);  // the gateway's latest stamp
}

// A failure that came back at once (host unreachable) was sent no earlier than a pause after
// the probe before it was handled, whatever the 5 s wait would say.
TEST(Diagnosis, AQuickFailureIsPlacedAfterThePause) {
  std::vector<FlowSample> outer = Probes(Calm(10));
  outer.push_back({outer.back().second + 1, -1});
  for (const FlowSample& s : Probes(Calm(10), outer.back().second)) outer.push_back(s);
  const SessionDiagnosis d = Diagnose(Probes(Calm(40)), outer, {});
  ASSERT_EQ(d.Count(StretchKind::Outage), 1u);
  EXPECT_EQ(d.stretches[0].startMs, (outer[9].second + 1) * 1000);
}

// The spells of high ping are the episode recorder's, with its ignore count.
TEST(Diagnosis, HighPingSpellsFollowTheRecorder) {
  const std::string outer = Calm(5) + "hh.h" + Calm(5);
  const SessionDiagnosis apart = Diagnose(Probes(Calm(40)), Probes(outer), {});
  EXPECT_EQ(VerdictsOf(apart, StretchKind::HighPing),
            (std::vector{Verdict::BeyondGateway, Verdict::BeyondGateway}));
  DiagnosisOptions ignoring;
  ignoring.ignoreCount = {0, 1};  // one calm reply inside a spell is ignored
  const SessionDiagnosis joined = Diagnose(Probes(Calm(40)), Probes(outer), ignoring);
  ASSERT_EQ(joined.Count(StretchKind::HighPing), 1u);
  EXPECT_EQ(joined.stretches[0].badProbes, 3u);
  // From the first high reply's send to the send of the calm one that ended it.
  EXPECT_EQ(joined.stretches[0].startMs, (kStart + 6) * 1000);
  EXPECT_EQ(joined.stretches[0].endMs, (kStart + 11) * 1000);
}

TEST(Diagnosis, KeepsTheLongestStretchesAndCountsTheRest) {
  std::string outer;
  const size_t count = SessionDiagnosis::kKeptStretches + 10;
  for (size_t i = 0; i < count; ++i) outer += i == 5 ? "xxx." : "x.";
  const SessionDiagnosis d = Diagnose(Probes(Calm(outer.size() * 7)), Probes(outer), {});
  EXPECT_EQ(d.stretches.size(), SessionDiagnosis::kKeptStretches);
  EXPECT_EQ(d.stretchesLeftOut, 10u);
  EXPECT_EQ(d.Count(StretchKind::Outage), count);
  bool longestKept = false;
  for (const Stretch& s : d.stretches) longestKept |= s.badProbes == 3;
  EXPECT_TRUE(longestKept);
}

TEST(Diagnosis, WorstMinutesHaveTheMostOuterLosses) {
  // Minute 0: one loss; minute 2: three losses with the gateway down once too.
  std::vector<FlowSample> outer, gateway;
  const int64_t base = kStart - kStart % 60;
  for (int64_t s = base; s < base + 240; ++s) {
    const bool lost = s == base + 10 || s == base + 130 || s == base + 140 || s == base + 150;
    outer.push_back({s, lost ? -1 : 30});
    gateway.push_back({s, s == base + 140 ? -1 : kCalmMs});
  }
  const SessionDiagnosis d = Diagnose(gateway, outer, {});
  ASSERT_EQ(d.worstMinutes.size(), 2u);
  // Placed at their sends, 5 s before their stamps.
  EXPECT_EQ(d.worstMinutes[0].minuteSecond, base + 120);
  EXPECT_EQ(d.worstMinutes[0].outerLosses, 3);
  EXPECT_EQ(d.worstMinutes[0].gatewayLosses, 1);
  EXPECT_EQ(d.worstMinutes[1].minuteSecond, base);
}

TEST(Diagnosis, TextsSayWhereInTheProgramsLanguage) {
  SessionDiagnosis d = Diagnose(Probes(Calm(200)), Probes(Calm(30) + "xxxx" + Calm(30)), {});
  EXPECT_EQ(HeadlineText(d), "外网丢包 4 次，网关正常：问题在网关之外（运营商或更远的网络）");
  d = Diagnose(Probes(Calm(30) + "xxxx" + Calm(30)), Probes(Calm(30) + "xxxx" + Calm(30)), {});
  EXPECT_EQ(HeadlineText(d),
            "外网丢包 4 次，网关同样丢包：问题在网关之前（本机、Wi-Fi、网线或路由器）");
  d = Diagnose(Probes(std::string(60, 'x')), Probes(Calm(30) + "xxxx" + Calm(30)), {});
  EXPECT_EQ(HeadlineText(d), "外网丢包 4 次，网关从未回应，请检查网关地址：无法判断问题在哪一侧");
  d = Diagnose(Probes(Calm(60)), Probes(Calm(30) + "x" + Calm(20)), {});
  EXPECT_EQ(HeadlineText(d), "外网丢包 1 次，次数太少，还不能判断问题在哪一侧");
  std::string limiting;  // a gateway that answers one ping in three
  for (int i = 0; i < 40; ++i) limiting += "x..";
  d = Diagnose(Probes(limiting), Probes(Calm(60) + "x" + Calm(60)), {});
  EXPECT_EQ(d.gateway, GatewayReference::LimitsPing);
  EXPECT_EQ(HeadlineText(d), "外网丢包 1 次，网关限制了 ping 回应，回应太少，无法判断问题在哪一侧");
  d = Diagnose(Probes("..xx" + Calm(40)), Probes(Calm(40)), {});
  EXPECT_EQ(HeadlineText(d), "外网没有丢包，也没有高ping；网关丢包 2 次，外网未受影响");
  EXPECT_EQ(OutageText(42'000, Verdict::BeyondGateway, false),
            "外网中断 42 秒，网关正常：问题在网关之外");
  EXPECT_EQ(OutageText(42'000, Verdict::Local, true),
            "外网中断 42 秒后恢复，网关也不通：问题在网关之前");
}

// Fed as a live session feeds it (each probe as it comes, one worker running ahead of the
// other), the builder gives what the whole-timeline function gives.
TEST(Diagnosis, StreamingMatchesTheWholeTimeline) {
  const auto gateway = Probes("...xx.........hh......xxx............." + Calm(40));
  const auto outer = Probes("...xxxxx.....h.h.....xx.x..........." + Calm(40));
  DiagnosisBuilder builder({});
  size_t g = 0, o = 0;
  while (g < gateway.size() || o < outer.size()) {
    if (o == outer.size() || (g < gateway.size() && gateway[g].second < outer[o].second + 4)) {
      builder.Add(ProbeTarget::Gateway, gateway[g++]);
    } else {
      builder.Add(ProbeTarget::Outer, outer[o++]);
    }
  }
  const SessionDiagnosis streamed = builder.Finish();
  const SessionDiagnosis whole = Diagnose(gateway, outer, {});
  EXPECT_EQ(streamed.losses.lostBy, whole.losses.lostBy);
  EXPECT_EQ(streamed.stretchesBy, whole.stretchesBy);
  ASSERT_EQ(streamed.stretches.size(), whole.stretches.size());
  for (size_t i = 0; i < whole.stretches.size(); ++i) {
    EXPECT_EQ(streamed.stretches[i].startMs, whole.stretches[i].startMs);
    EXPECT_EQ(streamed.stretches[i].endMs, whole.stretches[i].endMs);
    EXPECT_EQ(streamed.stretches[i].verdict, whole.stretches[i].verdict);
  }
}

// The live view: an outage beyond the gateway is named while it lasts, from its first lost
// probe's send, and the session's verdict once it is over.
TEST(Diagnosis, TheLineAsItStands) {
  LiveDiagnosis live({});
  const auto add = [&](ProbeTarget t, int64_t second, int32_t ms) {
    live.Add(t, StampText(second), ms);
  };
  int64_t g = kStart, o = kStart;
  for (int i = 0; i < 30; ++i)
    add(ProbeTarget::Gateway, ++g, kCalmMs), add(ProbeTarget::Outer, ++o, 30);
  EXPECT_EQ(LineNowText(live.Now()), "外网正常");
  for (int i = 0; i < 3; ++i) {
    o += 6;
    while (g < o) add(ProbeTarget::Gateway, ++g, kCalmMs);
    add(ProbeTarget::Outer, o, -1);
  }
  const LineNow down = live.Now();
  EXPECT_TRUE(down.outerDown);
  EXPECT_EQ(down.outageStartMs, (kStart + 36) * 1000 - 5000);
  EXPECT_EQ(down.outageMs, o * 1000 - down.outageStartMs);
  EXPECT_EQ(down.verdict, Verdict::BeyondGateway);
  EXPECT_EQ(LineNowText(down),
            "外网中断 " + DurationText(down.outageMs) + "，网关正常：问题在网关之外");
  add(ProbeTarget::Outer, ++o, 30);
  add(ProbeTarget::Gateway, ++g, kCalmMs);
  EXPECT_EQ(LineNowText(live.Now()), "外网恢复正常；此前：问题在网关之外（运营商或更远的网络）");
  EXPECT_EQ(live.Finish().headline, Verdict::BeyondGateway);
}

// The classifier against the line simulator: every kind of session it claims to tell apart,
// hundreds of each, each outage's times inside the bounds its probes allow.
TEST(DiagnosisAccuracy, RightInEveryKindOfSession) {
  std::vector<sim::ClassScore> scores;
  uint64_t seed = 1;
  for (const sim::SessionClass& c : sim::Classes()) scores.push_back(sim::Score(c, 300, seed++));
  const sim::ClassScore light = sim::Score(sim::LightLocalLoss(), 500, seed++);
  scores.push_back(light);
  std::printf("%s", sim::ConfusionTable(scores).c_str());
  for (const sim::ClassScore& s : scores) {
    SCOPED_TRACE(s.name);
    EXPECT_GE(double(s.Right()), 0.98 * double(s.sessions));
    EXPECT_EQ(s.timingFaults, 0u) << s.firstTimingFault;
  }
  EXPECT_EQ(light.answers[size_t(sim::Truth::Beyond)], 0u);
}

}  // namespace
}  // namespace qv
