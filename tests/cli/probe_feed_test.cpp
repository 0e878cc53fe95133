#include "cli/probe_feed.h"

#include <gtest/gtest.h>

#include <fstream>

#include "core/session.h"
#include "core/session_fixture.h"
#include "support/temp_dir.h"

namespace qv::cli {
namespace {

// Logging that fails reaches the view behind the feed: `log` is a file, so no log directory
// can be made.
TEST(ProbeFeed, PassesLoggingFailedOn) {
  test::TempDir dir;
  std::ofstream(dir.fsPath() / "log") << "a file";
  test::RecordingView view;
  ProbeFeed feed(view, {});
  test::ScriptedNetwork net;
  SessionServices services = net.services(dir.path());
  services.probeLimit = 1;
  Session session(feed, services);
  SessionSettings settings;
  settings.gatewayAddress = "gw";
  settings.outerAddress = "ww";
  settings.logging = true;
  ASSERT_EQ(session.Start(settings), StartResult::Started);
  session.WaitForWorkers();
  session.Stop();
  EXPECT_EQ(view.loggingFailures.load(), 1);
}

}  // namespace
}  // namespace qv::cli
