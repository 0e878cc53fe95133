/*
 * Replays scripted probe sequences through RecordEpisodes on a hand-driven uptime clock and checks
 * when high-ping and timeout episodes open and close and how long they are said to last. It then
 * checks closing at a stop, the episode line text and the threshold parser. Replay moves the clock
 * forward before each probe and keeps every closed episode with the index of the step that closed
 * it. An expected duration is the elapsed handling time between the opening and closing probes,
 * less the closing reply's latency, plus the opening probe's latency. A failure counts as its 5000
 * ms wait when it opens an episode and subtracts nothing when it closes one.
 */
#include "core/episodes.h"

#include <gtest/gtest.h>

#include <vector>

namespace qv {
namespace {

// One probe: its latency and how long after the previous probe it was handled.
struct Step {
  int32_t latencyMs;
  int32_t afterMs;
};

struct Expected {
  size_t closedAtStep;
  EpisodeKind kind;
  int32_t durationMs;
};

struct Recording {
  std::vector<Expected> closed;  // as the steps produced them
  TargetEpisodes state;
};

// Runs the steps through the recorder with a manual uptime clock.
void Replay(const RecordingRules& rules, const std::vector<Step>& steps, Recording& out) {
  int64_t ticks = 1'000'000;  // an uptime of 0.1 s: never 0, which marks a closed record
  int32_t opened = 0;
  out.state.rules = rules;
  // Start stamps end in 0, 1, 2 and so on in the order episodes open, so a test can tell which
  // opening made an entry.
  const EpisodeClock clock{[&] { return ticks; },
                           [&] { return "2020-03-05 09:07:0" + std::to_string(opened++); }};
  for (size_t i = 0; i < steps.size(); ++i) {
    // Ticks are 100 ns units, so each millisecond adds 10,000.
    ticks += int64_t{steps[i].afterMs} * 10000;
    // One call may close no episode, one, or more than one; each is filed under step i.
    for (const ClosedEpisode& c : RecordEpisodes(out.state, steps[i].latencyMs, clock)) {
      out.closed.push_back({i, c.kind, c.episode.durationMs});
    }
  }
}

struct EpisodeCase {
  const char* name;
  RecordingRules rules;
  std::vector<Step> steps;
  std::vector<Expected> expected;
};

// These helpers fill the fields in this order: high-ping on, threshold 500 ms, its ignore count,
// timeouts on, their ignore count.
constexpr RecordingRules HighPing(int32_t ignore) { return {true, 500, ignore, false, 0}; }
constexpr RecordingRules Timeouts(int32_t ignore) { return {false, 500, 0, true, ignore}; }

// Worked example for the failure case: 1000 + 5000 ms elapsed plus the opening 900 gives 6900. The
// ignore count of 3 does not hold the episode open past the failure.
TEST(RecordEpisodes, OpensAndClosesByTheIgnoreCounts) {
  const EpisodeKind H = EpisodeKind::HighPing, T = EpisodeKind::Timeout;
  const std::vector<EpisodeCase> cases = {
      // 1050 ms between the handling of 600 and of 20: 1050 - 20 + 600.
      {"calm reply closes at once",
       HighPing(0),
       {{20, 0}, {600, 1000}, {20, 1050}},
       {{2, H, 1630}}},
      {"a new high reply resets the calm count",
       HighPing(2),
       {{600, 0}, {20, 1000}, {20, 1000}, {700, 1000}, {20, 1000}, {20, 1000}, {20, 1000}},
       {{6, H, 6000 - 20 + 600}}},
      {"a reply equal to the threshold is calm",
       HighPing(0),
       {{500, 0}, {501, 1000}, {500, 1000}},
       {{2, H, 1000 - 500 + 501}}},
      {"a failure ends a high-ping episode whatever the ignore count",
       HighPing(3),
       {{900, 0}, {20, 1000}, {-1, 5000}},
       {{2, H, 6000 + 900}}},
      {"timeouts closed by the first good reply",
       Timeouts(0),
       {{-1, 0}, {-1, 6000}, {30, 6000}},
       {{2, T, 12000 - 30 + 5000}}},
      {"a failure between good replies resets the count",
       Timeouts(1),
       {{-1, 0}, {30, 1000}, {-1, 1000}, {30, 6000}, {30, 1000}},
       {{4, T, 9000 - 30 + 5000}}},
      {"an ignore index of -1 acts like 0",
       Timeouts(-1),
       {{-1, 0}, {30, 1000}},
       {{1, T, 1000 - 30 + 5000}}},
      {"one failure closes a high-ping and opens a timeout episode",
       {true, 500, 0, true, 0},
       {{800, 0}, {-1, 5000}, {600, 2000}, {20, 1000}},
       {{1, H, 5000 + 800}, {2, T, 2000 - 600 + 5000}, {3, H, 1000 - 20 + 600}}},
      {"nothing is recorded while both kinds are off",
       {false, 500, 0, false, 0},
       {{-1, 0}, {900, 1000}, {20, 1000}, {20, 1000}},
       {}},
  };
  // ASSERT_EQ returns from the whole test, so a wrong count in one case skips the checks of every
  // later case.
  for (const EpisodeCase& c : cases) {
    Recording recording;
    Replay(c.rules, c.steps, recording);
    ASSERT_EQ(recording.closed.size(), c.expected.size()) << c.name;
    for (size_t i = 0; i < c.expected.size(); ++i) {
      EXPECT_EQ(recording.closed[i].closedAtStep, c.expected[i].closedAtStep) << c.name;
      EXPECT_EQ(recording.closed[i].kind, c.expected[i].kind) << c.name;
      EXPECT_EQ(recording.closed[i].durationMs, c.expected[i].durationMs) << c.name;
    }
  }
}

// With no ignore count, the calm 20 closes the first episode and the 700 opens a second, which is
// left open. Stamps 00 and 01 show the order of opening.
TEST(RecordEpisodes, KeepsEpisodesInOrderAndOnlyTheLastOpen) {
  Recording recording;
  Replay(HighPing(0), {{600, 0}, {20, 1000}, {700, 1000}}, recording);
  const auto list = recording.state.Snapshot(EpisodeKind::HighPing);
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].startText, "2020-03-05 09:07:00");
  EXPECT_TRUE(list[0].IsClosed());
  EXPECT_EQ(list[0].durationMs, 1000 - 20 + 600);
  EXPECT_EQ(list[1].startText, "2020-03-05 09:07:01");
  EXPECT_TRUE(list[1].IsOpen());
  EXPECT_TRUE(recording.state.open[Index(EpisodeKind::HighPing)]);
}

// The entry's last field is the opening uptime in ticks. A stop 66,009,999 ticks later is
// 6.6009999 s, reported as 6600 ms with the fraction dropped and no latency added.
TEST(CloseOpenEpisodesAtStop, MeasuresFromTheOpeningWithoutCorrection) {
  TargetEpisodes state;
  state.lists[Index(EpisodeKind::Timeout)].push_back({"2020-03-05 09:07:03", 0, 5'000'000});
  state.open[Index(EpisodeKind::Timeout)] = true;
  const auto closed = CloseOpenEpisodesAtStop(state, EpisodeKind::Timeout, 5'000'000 + 66'009'999);
  ASSERT_EQ(closed.size(), 1u);
  EXPECT_EQ(closed[0].episode.durationMs, 6600);
  EXPECT_TRUE(state.lists[Index(EpisodeKind::Timeout)].back().IsClosed());
  // The stop leaves the flag to the next start; a second stop finds nothing open.
  EXPECT_TRUE(state.open[Index(EpisodeKind::Timeout)]);
  // The closed entry is not closed again although the flag stays set, and a kind with no entries
  // yields nothing.
  EXPECT_TRUE(CloseOpenEpisodesAtStop(state, EpisodeKind::Timeout, 99'000'000).empty());
  EXPECT_TRUE(CloseOpenEpisodesAtStop(state, EpisodeKind::HighPing, 99'000'000).empty());
}

// Milliseconds are shown as seconds to three places, with a leading zero below one second: 5 ms
// gives 0.005.
TEST(EpisodeLine, ShowsSecondsWithThreeDecimals) {
  EXPECT_EQ(EpisodeLine({"2020-03-05 09:07:03", 6600, 0}),
            "发生在:2020-03-05 09:07:03  约:6.600秒");
  EXPECT_EQ(EpisodeLine({"2020-03-05 09:07:03", 1630, 0}),
            "发生在:2020-03-05 09:07:03  约:1.630秒");
  EXPECT_EQ(EpisodeLine({"2020-03-05 09:07:03", 5, 0}), "发生在:2020-03-05 09:07:03  约:0.005秒");
}

// Zero, negative and non-numeric text all give 500; 1 is the smallest value kept.
TEST(ThresholdFromText, FallsBackTo500BelowOne) {
  EXPECT_EQ(ThresholdFromText("750"), 750);
  EXPECT_EQ(ThresholdFromText("1"), 1);
  EXPECT_EQ(ThresholdFromText("0"), 500);
  EXPECT_EQ(ThresholdFromText("-7"), 500);
  EXPECT_EQ(ThresholdFromText("abc"), 500);
}

}  // namespace
}  // namespace qv
