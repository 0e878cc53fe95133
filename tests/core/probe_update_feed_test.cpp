// The fields of ProbeUpdate that serve outputs beside the window: address, time stamp,
// status, and the episodes each probe opened and closed.
#include <gtest/gtest.h>

#include "core/session.h"
#include "core/session_fixture.h"
#include "support/temp_dir.h"

namespace qv {
namespace {

// Gateway: 20, 600, a time-out, 30 ms with threshold 500 and nothing ignored: the 600 opens
// a high-ping episode that the time-out closes (failure rule: 1000 + 5000 elapsed + 600),
// the time-out opens a time-out episode that the 30 closes (30 + 1000 elapsed - 30 + 5000).
TEST(ProbeUpdateFeed, CarriesStatusAndEpisodeChanges) {
  test::TempDir dir;
  test::RecordingView view;
  test::ScriptedNetwork net;
  net.script = {{{20, 600, -1, 30}, {5, 5, 5, 5}}};
  SessionServices services = net.services(dir.path());
  services.probeLimit = 4;
  Session session(view, services);
  SessionSettings settings;
  settings.gatewayAddress = "gw";
  settings.outerAddress = "ww";
  settings.rules = {RecordingRules{true, 500, 0, true, 0}, RecordingRules{true, 500, 0, true, 0}};
  ASSERT_EQ(session.Start(settings), StartResult::Started);
  session.WaitForWorkers();
  session.Stop();

  const std::vector<ProbeUpdate> u = view.shown(ProbeTarget::Gateway).updates;
  ASSERT_EQ(u.size(), 4u);
  for (const ProbeUpdate& p : u) {
    EXPECT_EQ(p.address, "gw");
    EXPECT_EQ(p.timeText, "2020-03-05 09:07:03");
  }
  EXPECT_EQ(u[0].status, 0);
  EXPECT_EQ(u[2].status, static_cast<int32_t>(ip_status::kReqTimedOut));
  EXPECT_EQ(u[0].statusText, "");  // the scripted prober names no status
  EXPECT_TRUE(u[0].openedEpisodes.empty() && u[0].closedEpisodes.empty());

  ASSERT_EQ(u[1].openedEpisodes.size(), 1u);
  EXPECT_EQ(u[1].openedEpisodes[0].kind, EpisodeKind::HighPing);
  EXPECT_EQ(u[1].openedEpisodes[0].startText, "2020-03-05 09:07:03");
  EXPECT_TRUE(u[1].closedEpisodes.empty());

  ASSERT_EQ(u[2].closedEpisodes.size(), 1u);
  EXPECT_EQ(u[2].closedEpisodes[0].kind, EpisodeKind::HighPing);
  EXPECT_EQ(u[2].closedEpisodes[0].episode.durationMs, 6600);
  ASSERT_EQ(u[2].openedEpisodes.size(), 1u);
  EXPECT_EQ(u[2].openedEpisodes[0].kind, EpisodeKind::Timeout);

  ASSERT_EQ(u[3].closedEpisodes.size(), 1u);
  EXPECT_EQ(u[3].closedEpisodes[0].kind, EpisodeKind::Timeout);
  EXPECT_EQ(u[3].closedEpisodes[0].episode.durationMs, 6000);
  EXPECT_TRUE(u[3].openedEpisodes.empty());

  for (const ProbeUpdate& p : view.shown(ProbeTarget::Outer).updates) {
    EXPECT_EQ(p.address, "ww");
    EXPECT_TRUE(p.openedEpisodes.empty() && p.closedEpisodes.empty());
  }
}

}  // namespace
}  // namespace qv
