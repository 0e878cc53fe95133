// The main window and the floating window as the screen shows them (harness/screen_check.h)
// when idle, during a loopback session and after its stop. The other windows get the same
// check where their own tests open them: help (tool_windows_test), route trace
// (trace_window_test), the bandwidth test's question and result (speed_test_window_test), the
// record list with lines (lab/record_list_lab_test).
#include <algorithm>
#include <string>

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

// The screen rectangle of a window's client area.
RECT ClientOnScreen(HWND window) {
  RECT rect{};
  GetClientRect(window, &rect);
  MapWindowPoints(window, nullptr, reinterpret_cast<POINT*>(&rect), 2);
  return rect;
}

std::string Rows(RECT ink) {
  return "rows " + std::to_string(ink.top) + ".." + std::to_string(ink.bottom - 1);
}

// Each count stands on the line of the label beside it: its digits on the rows of the digit
// that begins the label (the first six buckets' labels begin with one), in both panels.
TEST(Screen, CountsStandOnTheLineOfTheirLabels) {
  constexpr int kLabelsBeginningWithADigit = 6;
  ProgramDir dir;
  ASSERT_TRUE(dir.ready());
  QuorvaneApp app(dir);
  ASSERT_TRUE(app.main());
  ASSERT_TRUE(ShowsOnScreen(app.main(), "counts"));
  RECT frame{};
  GetWindowRect(app.main(), &frame);
  const ScreenShot shot = CaptureScreen(frame);
  ASSERT_FALSE(shot.empty());
  for (int target : {kGateway, kOuter}) {
    for (int bucket = 0; bucket < kLabelsBeginningWithADigit; ++bucket) {
      HWND label = app.Control(PanelId(target, kOffCountLabel0 + bucket));
      HWND box = app.Control(PanelId(target, kOffCount0 + bucket));
      SCOPED_TRACE(TextOf(label));
      ASSERT_EQ(TextOf(box), "0");
      RECT labelArea{}, boxFrame{};
      GetWindowRect(label, &labelArea);
      GetWindowRect(box, &boxFrame);
      labelArea.right = std::min(labelArea.right, boxFrame.left);  // its end lies under the box
      const RECT digit = FirstGlyphInk(shot, labelArea);
      const RECT count = InkBounds(shot, ClientOnScreen(box));
      ASSERT_FALSE(IsRectEmpty(&digit));
      ASSERT_FALSE(IsRectEmpty(&count));
      EXPECT_EQ(Rows(count), Rows(digit));
    }
  }
  EXPECT_EQ(app.Close(), 0u);
}

}  // namespace
}  // namespace qv::gui
