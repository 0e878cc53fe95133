// The main window and the floating window as the screen shows them (harness/screen_check.h)
// when idle, during a loopback session and after its stop. The other windows get the same
// check where their own tests open them: help (tool_windows_test), route trace
// (trace_window_test), the bandwidth test's question and result (speed_test_window_test), the
// record list with lines (lab/record_list_lab_test).
#include "app/window_contract.h"
#include "gui_test.h"
#include "harness/screen_check.h"
#include "harness/tool_windows.h"

namespace qv::gui {
namespace {

constexpr int kSessionLimitMs = 30000;

// Both log boxes show at least `lines` lines.
bool SessionShows(const QuorvaneApp& app, size_t lines) {
  return app.LogLines(kGateway).size() >= lines && app.LogLines(kOuter).size() >= lines;
}

TEST(Screen, MainAndFloatingWindowIdleRunningAndStopped) {
  ProgramDir dir;
  ASSERT_TRUE(dir.Write("ini.ini", IniText({{"gway_ip", "127.0.0.1"}, {"outer_ip", "127.0.0.1"}})));
  QuorvaneApp app(dir);
  ASSERT_TRUE(app.main());
  EXPECT_TRUE(ShowsOnScreen(app.main(), "idle"));

  app.Click(kIdBtnStart);
  ASSERT_TRUE(WaitFor([&] { return app.Enabled(kIdBtnStop); })) << app.Describe();
  // A start line and two probes in each log box, and the counts and analysis that go with them.
  ASSERT_TRUE(WaitFor([&] { return SessionShows(app, 3); }, kSessionLimitMs));
  EXPECT_TRUE(ShowsOnScreen(app.main(), "running"));

  app.Click(kIdBtnWindow);
  HWND floating = WaitForFloatWindow(app);
  ASSERT_TRUE(floating) << app.Describe();
  HWND outerLabel = GetDlgItem(floating, kIdFloatLabelWw);
  ASSERT_TRUE(
      WaitFor([&] { return TextOf(outerLabel).find("ms") != std::string::npos; }, kSessionLimitMs))
      << TextOf(outerLabel);
  EXPECT_TRUE(ShowsOnScreen(floating, "floating"));

  app.Click(kIdBtnStop);
  ASSERT_TRUE(WaitFor([&] { return app.Enabled(kIdBtnStart); }, kSessionLimitMs));
  EXPECT_TRUE(ShowsOnScreen(app.main(), "stopped"));
  EXPECT_EQ(app.Close(), 0u);
}

}  // namespace
}  // namespace qv::gui
