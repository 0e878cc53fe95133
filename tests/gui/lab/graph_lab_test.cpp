// The line graph, the notification icon's light and the outage balloons while the outer host
// (the lab's scripted responder) answers calmly, slowly, not at all and again; the gateway
// target is the lab's gateway, which always answers. Colours are read from the screen.
#include <regex>

#include "gui_test.h"
#include "harness/graph_view.h"
#include "harness/screen_check.h"
#include "harness/tray.h"
#include "lab_app.h"
#include "lab_control.h"

namespace qv::gui {
namespace {

constexpr int kStateLimitMs = 40000;     // a time-out shows after the probe's 5 s wait
constexpr int kBalloonLimitMs = 120000;  // the end's balloon waits a minute after the first
constexpr int kLeastLightPixels = 20;

const COLORREF kGreen = RGB(0, 190, 0), kYellow = RGB(255, 200, 0), kRed = RGB(220, 0, 0);

// Waits until the icon shows `colour` and no other light.
::testing::AssertionResult ShowsLight(COLORREF colour, const std::string& state) {
  const bool shown = WaitFor(
      [&] {
        int others = 0;
        for (COLORREF other : {kGreen, kYellow, kRed}) {
          if (other != colour) others += TrayIconPixels(other);
        }
        return TrayIconPixels(colour) >= kLeastLightPixels && others == 0;
      },
      kStateLimitMs);
  for (HWND icon : TrayIcons()) {
    RECT rect{};
    GetWindowRect(icon, &rect);
    SaveScreenShot(CaptureScreen(rect), ScreenShotPath("tray-" + state));
  }
  if (!shown) return ::testing::AssertionFailure() << "the icon shows no " << state << " light";
  return ::testing::AssertionSuccess();
}

TEST(GraphLab, LightsBalloonsAndShadesFollowTheOuterHost) {
  ASSERT_TRUE(lab::Responder("20"));
  ProgramDir dir;
  ASSERT_TRUE(dir.ready());
  ASSERT_TRUE(dir.Write("ini.ini", IniText({{"gway_ip", lab::Env("QV_LAB_GATEWAY")},
                                            {"outer_ip", lab::Env("QV_LAB_RSP_ADDR")},
                                            {"alert_seconds", "3"}})));
  QuorvaneApp app(dir);
  ASSERT_TRUE(app.main());
  app.Click(kIdBtnStart);
  ASSERT_TRUE(WaitFor([&] { return app.Enabled(kIdBtnStop); })) << app.Describe();
  PostMessageA(app.main(), WM_SYSCOMMAND, kGraphSystemCommand, 0);
  const HWND graph = WaitForGraphWindow(app);
  ASSERT_TRUE(graph) << app.Describe();

  EXPECT_TRUE(ShowsLight(kGreen, "calm"));
  EXPECT_EQ(BalloonCount(app.main()), 0);
  // Half a minute of calm replies: the baseline against which the diagnosis judges an outage.
  EXPECT_TRUE(WaitFor([&] { return app.LogLines(kOuter).size() >= 32; }, 60000));

  ASSERT_TRUE(lab::Responder("700"));  // above the default threshold of 500 ms
  EXPECT_TRUE(ShowsLight(kYellow, "high-ping"));

  ASSERT_TRUE(lab::Responder("drop"));
  EXPECT_TRUE(ShowsLight(kRed, "timeout"));
  // Lost for 5 s already when the first loss is known; the balloon comes once the diagnosis
  // can tell where the fault lies (the gateway answers), a few lost probes later.
  std::string first;
  EXPECT_TRUE(WaitFor([&] { return BalloonCount(app.main()) == 1; }, kStateLimitMs));
  first = LastBalloonText(app.main());
  EXPECT_TRUE(std::regex_search(first, std::regex("^外网中断 \\d+ 秒，.*网关之外"))) << first;
  std::string state;
  EXPECT_TRUE(WaitFor([&] {
    state = TextOf(GetDlgItem(graph, kIdGraphVerdict));
    return state.find("网关之外") != std::string::npos;
  })) << state;
  // The graph marks the losses and shades the outage in the verdict's colour.
  EXPECT_TRUE(WaitFor([&] {
    const ScreenShot shot = CaptureWindow(graph);
    return FindColour(shot, kGraphLoss).count > 0 &&
           FindColour(shot, GraphBlend(kVerdictBeyondGateway, 0.22)).count > 0;
  })) << "no loss marked or no outage shaded";
  EXPECT_TRUE(ShowsOnScreen(graph, "outage"));

  ASSERT_TRUE(lab::Responder("20"));
  EXPECT_TRUE(ShowsLight(kGreen, "calm-again"));
  // The end's balloon, a minute after the first at the earliest.
  EXPECT_TRUE(WaitFor([&] { return BalloonCount(app.main()) == 2; }, kBalloonLimitMs));
  const std::string last = LastBalloonText(app.main());
  EXPECT_TRUE(std::regex_search(last, std::regex("^外网中断.* \\d+ 秒.*网关之外"))) << last;
  EXPECT_NE(last, first);
  EXPECT_TRUE(ShowsOnScreen(graph, "after-outage"));
  // The whole session over the full width: the outage's shade and losses where they were.
  PostMessageA(GetDlgItem(graph, kIdGraphView0 + 2), BM_CLICK, 0, 0);
  EXPECT_TRUE(WaitFor([&] {
    const ScreenShot shot = CaptureWindow(graph);
    return IsChecked(GetDlgItem(graph, kIdGraphView0 + 2)) &&
           FindColour(shot, GraphBlend(kVerdictBeyondGateway, 0.22)).count > 200;
  })) << "the whole session's view shows no wide outage";
  EXPECT_TRUE(ShowsOnScreen(graph, "whole-session"));
  ExpectClosed(app);
}

}  // namespace
}  // namespace qv::gui
