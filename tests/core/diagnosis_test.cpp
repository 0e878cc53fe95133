// Where the fault lay: outer losses and episodes held against the gateway's probes of the
// same seconds. Timelines are written as a probe worker makes them: a reply is stamped one
// second after the one before it, a loss six seconds after (its 5 s wait, then the pause).
#include <gtest/gtest.h>

#include <string_view>
#include <vector>

#include "core/diagnosis.h"
#include "core/diagnosis_text.h"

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

size_t S(OtherState state) { return static_cast<size_t>(state); }
constexpr size_t kGateway = 0;
constexpr size_t kOuter = 1;

std::vector<DiagnosedEpisode> EpisodesOf(const SessionDiagnosis& d, ProbeTarget target) {
  std::vector<DiagnosedEpisode> out;
  for (const DiagnosedEpisode& e : d.episodes) {
    if (e.target == target) out.push_back(e);
  }
  return out;
}

struct ScenarioCase {
  const char* name;
  const char* gateway;
  const char* outer;
  std::vector<Verdict> outerEpisodes;    // in time order
  std::vector<Verdict> gatewayEpisodes;  // in time order
  std::array<uint64_t, 4> outerLossesBy;  // NoData, Calm, Slow, Lost
  Verdict headline;
  bool anyTrouble;
};

TEST(Diagnosis, ScenariosGiveTheirVerdicts) {
  const ScenarioCase cases[] = {
      {"shared outage", "....xxx.....", "....xxx.....", {Verdict::Local}, {Verdict::Local},
       {0, 0, 0, 3}, Verdict::Local, true},
      {"provider outage", "..............................", "....xxx.....",
       {Verdict::BeyondGateway}, {}, {0, 3, 0, 0}, Verdict::BeyondGateway, true},
      // The gateway is back after two losses; the outer host loses four more.
      {"mixed", "....xx..................................", "....xxxxxx....",
       {Verdict::Mixed}, {Verdict::Local}, {0, 4, 0, 2}, Verdict::Mixed, true},
      {"gateway-only trouble", "....xxx.....", "..............................", {},
       {Verdict::GatewayOnly}, {0, 0, 0, 0}, Verdict::Unknown, false},
      // The gateway answered, but slowly, while the outer host lost its probes.
      {"slow gateway", "....hhhhhhhhhhhhhhhhhhh.....", "....xxx.....", {Verdict::Local},
       {Verdict::Local}, {0, 0, 3, 0}, Verdict::Local, true},
      {"outer high ping beyond", "..............................", "....hhhh....",
       {Verdict::BeyondGateway}, {}, {0, 0, 0, 0}, Verdict::BeyondGateway, true},
      {"no gateway records", "", "....xx....", {Verdict::Unknown}, {}, {2, 0, 0, 0},
       Verdict::Unknown, true},
  };
  for (const ScenarioCase& c : cases) {
    SCOPED_TRACE(c.name);
    const SessionDiagnosis d = Diagnose(Probes(c.gateway), Probes(c.outer), {});
    std::vector<Verdict> outer, gateway;
    for (const DiagnosedEpisode& e : EpisodesOf(d, ProbeTarget::Outer)) outer.push_back(e.verdict);
    for (const DiagnosedEpisode& e : EpisodesOf(d, ProbeTarget::Gateway)) {
      gateway.push_back(e.verdict);
    }
    EXPECT_EQ(outer, c.outerEpisodes);
    EXPECT_EQ(gateway, c.gatewayEpisodes);
    for (size_t s = 0; s < 4; ++s) EXPECT_EQ(d.lossesBy[kOuter][s], c.outerLossesBy[s]) << s;
    EXPECT_EQ(d.headline, c.headline);
    EXPECT_EQ(d.anyTrouble, c.anyTrouble);
  }
}

// One outer loss stamped t was under way in [t-5, t+1); a gateway loss stamped t+d in
// [t+d-5, t+d+1). They meet for d from -5 to 5; the gateway answers every other second.
TEST(Diagnosis, EdgeSecondsOfAnOverlap) {
  const struct {
    int64_t offset;
    OtherState expected;
  } cases[] = {{-7, OtherState::Calm}, {-6, OtherState::Calm}, {-5, OtherState::Lost},
               {0, OtherState::Lost},  {5, OtherState::Lost},  {6, OtherState::Calm},
               {7, OtherState::Calm}};
  const int64_t t = kStart + 100;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.offset);
    std::vector<FlowSample> gateway;
    const int64_t lossAt = t + c.offset;
    for (int64_t s = kStart; s < kStart + 200; ++s) {
      if (s > lossAt - 6 && s < lossAt) continue;  // the gateway's worker waits for its reply
      gateway.push_back({s, s == lossAt ? -1 : kCalmMs});
    }
    std::vector<FlowSample> outer;
    for (int64_t s = kStart; s < kStart + 200; ++s) {
      if (s > t - 6 && s < t) continue;
      outer.push_back({s, s == t ? -1 : kCalmMs});
    }
    const SessionDiagnosis d = Diagnose(gateway, outer, {});
    EXPECT_EQ(d.lossesBy[kOuter][S(c.expected)], 1u);
    EXPECT_EQ(d.OuterLosses(), 1u);
  }
}

TEST(Diagnosis, AReplyAtTheThresholdIsCalm) {
  std::vector<FlowSample> gateway = Probes("....");
  gateway.push_back({kStart + 5 + 1, 500});  // under way during the outer loss
  for (const FlowSample& s : Probes("......", kStart + 6)) gateway.push_back(s);
  const SessionDiagnosis d = Diagnose(gateway, Probes("....x......"), {});
  EXPECT_EQ(d.lossesBy[kOuter][S(OtherState::Calm)], 1u);
  DiagnosisOptions lower;
  lower.thresholdMs = {499, 500};
  EXPECT_EQ(Diagnose(gateway, Probes("....x......"), lower).lossesBy[kOuter][S(OtherState::Slow)],
            1u);
}

// The recorder's durations, from whole-second stamps: a time-out episode of three losses
// closed by a reply 2 ms long lasts from the first loss's sending to the reply's sending.
TEST(Diagnosis, EpisodeDurationsFollowTheRecorder) {
  const SessionDiagnosis d = Diagnose(Probes(std::string(40, '.')), Probes("..xxx..hh.h.."), {});
  const std::vector<DiagnosedEpisode> outer = EpisodesOf(d, ProbeTarget::Outer);
  ASSERT_EQ(outer.size(), 3u);
  EXPECT_EQ(outer[0].kind, EpisodeKind::Timeout);
  EXPECT_EQ(outer[0].startSecond, kStart + 2 + 6);
  EXPECT_EQ(outer[0].durationMs, (1 + 12) * 1000 - kCalmMs + 5000);  // opened at +8, closed at +21
  EXPECT_EQ(outer[0].badProbes, 3);
  EXPECT_EQ(outer[1].kind, EpisodeKind::HighPing);
  EXPECT_EQ(outer[1].durationMs, 2 * 1000 - kCalmMs + kHighMs);
  EXPECT_EQ(outer[2].durationMs, 1 * 1000 - kCalmMs + kHighMs);
  DiagnosisOptions ignoring;
  ignoring.ignoreCount = {0, 1};  // one calm reply inside a high-ping stretch is ignored
  const auto joined = EpisodesOf(Diagnose(Probes(std::string(40, '.')), Probes("..xxx..hh.h.."),
                                          ignoring),
                                 ProbeTarget::Outer);
  ASSERT_EQ(joined.size(), 2u);
  EXPECT_EQ(joined[1].badProbes, 3);
}

TEST(Diagnosis, AnEpisodeOpenAtTheEndRunsToItsLastBadProbe) {
  const SessionDiagnosis d = Diagnose(Probes(std::string(30, '.')), Probes("..xx"), {});
  ASSERT_EQ(d.episodes.size(), 1u);
  EXPECT_TRUE(d.episodes[0].openAtEnd);
  EXPECT_EQ(d.episodes[0].durationMs, 6000 + 5000);
}

TEST(Diagnosis, KeepsTheLongestEpisodesAndCountsTheRest) {
  std::string outer;
  const size_t count = SessionDiagnosis::kKeptEpisodes + 10;
  for (size_t i = 0; i < count; ++i) outer += i == 5 ? "xxx." : "x.";
  const SessionDiagnosis d = Diagnose({}, Probes(outer), {});
  EXPECT_EQ(d.episodes.size(), SessionDiagnosis::kKeptEpisodes);
  EXPECT_EQ(d.episodesLeftOut, 10u);
  EXPECT_EQ(d.EpisodeCount(), count);
  EXPECT_EQ(d.longestOutageMs[size_t(Verdict::Unknown)], 2 * 6000 + 1000 - kCalmMs + 5000);
  bool longestKept = false;
  for (const DiagnosedEpisode& e : d.episodes) longestKept |= e.badProbes == 3;
  EXPECT_TRUE(longestKept);
}

TEST(Diagnosis, WorstMinutesHaveTheMostOuterLosses) {
  // Minute 0: one loss; minute 2: three losses with the gateway down too.
  std::vector<FlowSample> outer, gateway;
  const int64_t base = kStart - kStart % 60;
  for (int64_t s = base; s < base + 240; ++s) {
    const bool lost = s == base + 10 || s == base + 130 || s == base + 140 || s == base + 150;
    outer.push_back({s, lost ? -1 : 30});
    gateway.push_back({s, s == base + 140 ? -1 : kCalmMs});
  }
  const SessionDiagnosis d = Diagnose(gateway, outer, {});
  ASSERT_EQ(d.worstMinutes.size(), 2u);
  EXPECT_EQ(d.worstMinutes[0].minuteSecond, base + 120);
  EXPECT_EQ(d.worstMinutes[0].outerLosses, 3);
  EXPECT_EQ(d.worstMinutes[0].gatewayLosses, 1);
  EXPECT_EQ(d.worstMinutes[1].minuteSecond, base);
}

TEST(Diagnosis, HeadlineSaysWhereInTheProgramsLanguage) {
  SessionDiagnosis d = Diagnose(Probes(std::string(60, '.')), Probes("..xxx..x.."), {});
  EXPECT_EQ(HeadlineText(d), "外网丢包 4 次，其中 4 次网关正常：问题在网关之外（运营商或更远的网络）");
  d = Diagnose(Probes("..xxx..x.."), Probes("..xxx..x.."), {});
  EXPECT_EQ(HeadlineText(d),
            "外网丢包 4 次，其中 4 次网关同时丢包或变慢：问题在网关之前（本机、Wi-Fi、网线或路由器）");
  d = Diagnose(Probes("..xx......."), Probes(std::string(40, '.')), {});
  EXPECT_EQ(HeadlineText(d), "外网没有丢包，也没有高ping；网关丢包 2 次，外网未受影响");
}

// Fed as a live session feeds it (each probe as it comes, the two workers interleaved), the
// builder gives what the whole-timeline function gives.
TEST(Diagnosis, StreamingMatchesTheWholeTimeline) {
  const auto gateway = Probes("...xx.........hh......xxx.............");
  const auto outer = Probes("...xxxxx.....h.h.....xx.x...........");
  DiagnosisBuilder builder({});
  size_t g = 0, o = 0;
  while (g < gateway.size() || o < outer.size()) {
    if (o == outer.size() || (g < gateway.size() && gateway[g].second < outer[o].second + 2)) {
      builder.Add(ProbeTarget::Gateway, gateway[g++]);
    } else {
      builder.Add(ProbeTarget::Outer, outer[o++]);
    }
  }
  const SessionDiagnosis streamed = builder.Finish();
  const SessionDiagnosis whole = Diagnose(gateway, outer, {});
  EXPECT_EQ(streamed.lossesBy, whole.lossesBy);
  EXPECT_EQ(streamed.episodesBy, whole.episodesBy);
  ASSERT_EQ(streamed.episodes.size(), whole.episodes.size());
  for (size_t i = 0; i < whole.episodes.size(); ++i) {
    EXPECT_EQ(streamed.episodes[i].durationMs, whole.episodes[i].durationMs);
    EXPECT_EQ(streamed.episodes[i].verdict, whole.episodes[i].verdict);
  }
}

}  // namespace
}  // namespace qv
