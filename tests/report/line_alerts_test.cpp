// The notification icon's light and the outage notices: when each is due, what it says, and
// that no two come within a minute.
#include "report/line_alerts.h"

#include <gtest/gtest.h>

#include <vector>

#include "support/temp_dir.h"

namespace qv {
namespace {

constexpr int64_t kStart = 1'600'000'000;
constexpr ProbeTarget kGw = ProbeTarget::Gateway, kOut = ProbeTarget::Outer;

TEST(LineLight, TheWorseTargetDecides) {
  struct Case {
    std::array<int32_t, 2> latest;
    LineLight expected;
  };
  const Case cases[] = {
      {{kNoProbe, kNoProbe}, LineLight::None},
      {{3, kNoProbe}, LineLight::Calm},
      {{3, 40}, LineLight::Calm},
      {{3, 100}, LineLight::Calm},  // at the threshold
      {{3, 101}, LineLight::HighPing},
      {{501, 40}, LineLight::HighPing},
      {{-1, 40}, LineLight::Timeout},
      {{3, -1}, LineLight::Timeout},
      {{600, -1}, LineLight::Timeout},
      {{kNoProbe, -1}, LineLight::Timeout},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(LightOf(c.latest, {500, 100}), c.expected) << c.latest[0] << " " << c.latest[1];
  }
}

TEST(AlertSettings, KeysAndTheirDefaults) {
  struct Case {
    const char* balloon;  // nullptr: key missing
    const char* seconds;
    AlertSettings expected;
  };
  const Case cases[] = {
      {nullptr, nullptr, {true, 10}}, {"1", "42", {true, 42}},     {"0", "5", {false, 5}},
      {"yes", "0", {true, 10}},       {"1", "3601", {true, 10}},   {"1", "-4", {true, 10}},
      {"1", "abc", {true, 10}},       {"1", "3600", {true, 3600}},
  };
  for (const Case& c : cases) {
    test::TempDir dir;
    SettingsStore store(dir.Join("ini.ini"));
    if (c.balloon) store.WriteSetting(kAlertBalloonKey, c.balloon);
    if (c.seconds) store.WriteSetting(kAlertSecondsKey, c.seconds);
    const AlertSettings read = ReadAlertSettings(store);
    EXPECT_EQ(read.balloons, c.expected.balloons) << (c.balloon ? c.balloon : "-");
    EXPECT_EQ(read.afterSeconds, c.expected.afterSeconds) << (c.seconds ? c.seconds : "-");
  }
}

// A session second by second: the gateway always answers, the outer host is lost in the
// seconds of `lost`; every notice with the second it came in.
struct Shown {
  int64_t second;
  OutageNotice notice;
};

// `judgedAfter`: how many seconds into an outage the diagnosis finds its verdict.
std::vector<Shown> Notices(AlertSettings settings, int64_t seconds, auto lost,
                           int64_t judgedAfter = 0, Verdict verdict = Verdict::BeyondGateway) {
  LiveGraph graph;
  OutageAlerts alerts(settings);
  std::vector<Shown> shown;
  for (int64_t s = 0; s < seconds; ++s) {
    graph.Add(kGw, kStart + s, 2);
    graph.Add(kOut, kStart + s, lost(s) ? -1 : 30);
    if (const GraphOutage* open = graph.OpenOutage()) {
      const bool judged = (kStart + s) * 1000 - open->startMs >= judgedAfter * 1000;
      graph.SetOpenOutageVerdict(judged ? verdict : Verdict::Unknown);
    }
    if (auto notice = alerts.Update(graph, (kStart + s) * 1000)) shown.push_back({s, *notice});
  }
  return shown;
}

TEST(OutageAlerts, ALastingOutageIsToldAtItsSecondsAndAtItsEnd) {
  // Lost from 20 to 99: the outage starts at the first lost probe's send time, 15.
  const auto shown = Notices({true, 10}, 200, [](int64_t s) { return s >= 20 && s < 100; });
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[0].second, 25);
  EXPECT_EQ(shown[0].notice.durationMs, 10000);
  EXPECT_FALSE(shown[0].notice.ended);
  EXPECT_EQ(shown[0].notice.verdict, Verdict::BeyondGateway);
  EXPECT_EQ(shown[1].second, 100);
  EXPECT_TRUE(shown[1].notice.ended);
  EXPECT_EQ(shown[1].notice.durationMs, 100 * 1000 - 30 - 15 * 1000);
  EXPECT_EQ(shown[1].notice.verdict, Verdict::BeyondGateway);
}

TEST(OutageAlerts, AShortOutageOrSwitchedOffSaysNothing) {
  const auto lost = [](int64_t s) { return s >= 20 && s < 24; };  // 15 .. ~24: 9 s
  EXPECT_TRUE(Notices({true, 10}, 100, lost).empty());
  EXPECT_TRUE(Notices({false, 3}, 100, lost).empty());
  EXPECT_EQ(Notices({true, 3}, 100, lost).size(), 2u);
}

// The notice waits for the verdict (here 17 s into the outage), but not beyond 25 s.
TEST(OutageAlerts, ALastingNoticeWaitsForTheVerdictAWhile) {
  const auto lost = [](int64_t s) { return s >= 20 && s < 100; };  // from 15
  const auto judged = Notices({true, 10}, 100, lost, 17);
  ASSERT_FALSE(judged.empty());
  EXPECT_EQ(judged[0].second, 32);
  EXPECT_EQ(judged[0].notice.verdict, Verdict::BeyondGateway);
  const auto never = Notices({true, 10}, 100, lost, 1000);
  ASSERT_FALSE(never.empty());
  EXPECT_EQ(never[0].second, 40);
  EXPECT_EQ(never[0].notice.verdict, Verdict::Unknown);
  const auto late = Notices({true, 30}, 100, lost, 1000);  // already past the wait
  ASSERT_FALSE(late.empty());
  EXPECT_EQ(late[0].second, 45);
}

// Ended 10 s after its notice: the end waits for the minute, then comes; a newer notice
// replaces one still waiting.
TEST(OutageAlerts, AtMostOneNoticeAMinute) {
  const auto shown = Notices({true, 10}, 300, [](int64_t s) {
    return (s >= 20 && s < 35) || (s >= 60 && s < 80) || (s >= 200 && s < 215);
  });
  ASSERT_EQ(shown.size(), 4u);
  EXPECT_EQ(shown[0].second, 25);
  EXPECT_FALSE(shown[0].notice.ended);
  // The first outage's end (35) and the second's start (65) waited; the second's end (80)
  // replaced both, shown at 85, a minute after 25.
  EXPECT_EQ(shown[1].second, 85);
  EXPECT_TRUE(shown[1].notice.ended);
  EXPECT_EQ(shown[1].notice.durationMs, 80 * 1000 - 30 - 55 * 1000);
  EXPECT_EQ(shown[2].second, 205);
  EXPECT_EQ(shown[3].second, 265);
  EXPECT_TRUE(shown[3].notice.ended);
  for (size_t i = 1; i < shown.size(); ++i) {
    EXPECT_GE(shown[i].second - shown[i - 1].second, 60);
  }
}

}  // namespace
}  // namespace qv
