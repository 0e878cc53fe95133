// The line graph "线路图" during a loopback session, as the screen shows it: opened from the
// system menu and by a double click on the floating window, drawn in the report's colours,
// moving on as probes come in, its three views, the values under the pointer; and the
// notification icon's green light. Losses, outages and the other lights need silent hosts:
// tests/gui/lab/graph_lab_test.cpp.
// clang-format off
#include <windows.h>  // before shellapi.h, which needs its types
#include <shellapi.h>
// clang-format on

#include <regex>

#include "gui_test.h"
#include "harness/graph_view.h"
#include "harness/tool_windows.h"
#include "harness/tray.h"

namespace qv::gui {
namespace {

const std::vector<std::pair<std::string, std::string>> kLoopback = {{"gway_ip", "127.0.0.1"},
                                                                    {"outer_ip", "127.0.0.1"}};

std::string ControlTextOf(HWND window, int id) { return TextOf(GetDlgItem(window, id)); }

bool ViewChosen(HWND window, int view) {
  return IsChecked(GetDlgItem(window, kIdGraphView0 + view));
}

void Pointer(int x, int y) {
  SetCursorPos(x, y);
  INPUT input{};
  input.type = INPUT_MOUSE;
  input.mi.dwFlags = MOUSEEVENTF_MOVE;  // a move of none: the window hears where the cursor is
  SendInput(1, &input, sizeof input);
}

// "yyyy-MM-dd HH:mm:ss[ ~ HH:mm:ss]  IP：…  外网：…" with replies on both targets.
const std::regex kPointerLine(
    "\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d( ~ \\d\\d:\\d\\d:\\d\\d)?  "
    "IP：\\d+~\\d+ms 平均 \\d+ms 丢包 0/\\d+  外网：\\d+~\\d+ms 平均 \\d+ms 丢包 0/\\d+");

TEST(GraphWindow, DrawsTheSessionAndFollowsIt) {
  ProgramDir dir;
  ASSERT_TRUE(dir.ready());
  ASSERT_TRUE(dir.Write("ini.ini", IniText(kLoopback)));
  QuorvaneApp app(dir);
  ASSERT_TRUE(app.main());
  app.Click(kIdBtnStart);
  ASSERT_TRUE(WaitFor([&] { return app.LogLines(kOuter).size() >= 3; })) << app.Describe();

  PostMessageA(app.main(), WM_SYSCOMMAND, kGraphSystemCommand, 0);
  const HWND graph = WaitForGraphWindow(app);
  ASSERT_TRUE(graph) << app.Describe();
  EXPECT_EQ(TextOf(graph), "线路图");
  RECT client{};
  GetClientRect(graph, &client);
  EXPECT_EQ(client.right, 760);
  EXPECT_EQ(client.bottom, 506);
  EXPECT_TRUE(ViewChosen(graph, 0));
  EXPECT_FALSE(ControlTextOf(graph, kIdGraphVerdict).empty());

  // Drawn: both targets' mean lines and bands, in the report page's colours.
  ColourSpot gateway;
  ASSERT_TRUE(WaitFor([&] {
    const ScreenShot shot = CaptureWindow(graph);
    gateway = FindColour(shot, kGraphGatewayMean);
    return gateway.count > 0 && FindColour(shot, kGraphOuterMean).count > 0 &&
           FindColour(shot, GraphBlend(kGraphGatewayMean, 0.45)).count > 0;
  })) << "no line drawn: "
      << (SaveScreenShot(CaptureWindow(graph), ScreenShotPath("no-line"))
              ? ScreenShotPath("no-line")
              : "");
  EXPECT_TRUE(ShowsOnScreen(graph, "loopback"));

  // Followed: a second later the lines reach further right.
  EXPECT_TRUE(WaitFor([&] {
    return FindColour(CaptureWindow(graph), kGraphGatewayMean).right > gateway.right;
  })) << "the graph did not move on";

  // The values under the pointer, at the first column with data: one second in the ten
  // minutes' view (760 pixels for 600 s), several in the hour's.
  Pointer(gateway.left + 1, gateway.leftY);
  std::string shown;
  EXPECT_TRUE(WaitFor([&] {
    shown = ControlTextOf(graph, kIdGraphPointer);
    return std::regex_match(shown, kPointerLine) && shown.find(" ~ ") == std::string::npos;
  })) << shown;
  PostMessageA(GetDlgItem(graph, kIdGraphView0 + 1), BM_CLICK, 0, 0);
  EXPECT_TRUE(WaitFor([&] { return ViewChosen(graph, 1) && !ViewChosen(graph, 0); }));
  EXPECT_TRUE(WaitFor([&] {
    shown = ControlTextOf(graph, kIdGraphPointer);
    return std::regex_match(shown, kPointerLine) && shown.find(" ~ ") != std::string::npos;
  })) << shown;
  EXPECT_TRUE(ShowsOnScreen(graph, "hour-view"));

  // The whole session spreads its few seconds over the width: its lines reach the right end.
  PostMessageA(GetDlgItem(graph, kIdGraphView0 + 2), BM_CLICK, 0, 0);
  RECT frame{};
  GetWindowRect(graph, &frame);
  EXPECT_TRUE(WaitFor([&] {
    return ViewChosen(graph, 2) &&
           FindColour(CaptureWindow(graph), kGraphGatewayMean).right > frame.right - 60;
  }));
  EXPECT_TRUE(ShowsOnScreen(graph, "session-view"));

  // The pointer away from the plots: no values.
  Pointer(frame.left + 5, frame.top + 5);
  EXPECT_TRUE(WaitFor([&] { return ControlTextOf(graph, kIdGraphPointer).empty(); }));

  // The notification icon's light: both targets answer calmly.
  EXPECT_TRUE(WaitFor([] { return TrayIconPixels(RGB(0, 190, 0)) > 20; })) << "no green light";
  // A restarted shell has lost every icon and says so to every top-level window: the icon
  // comes back with its light. (The shell knows an icon by its window and number, so this
  // process can take it away as a restart would.)
  NOTIFYICONDATAW icon{};
  icon.cbSize = sizeof icon;
  icon.hWnd = app.main();
  icon.uID = kTrayIconId;
  ASSERT_TRUE(Shell_NotifyIconW(NIM_DELETE, &icon));
  ASSERT_TRUE(WaitFor([] { return TrayIcons().empty(); }));
  PostMessageW(app.main(), RegisterWindowMessageW(L"TaskbarCreated"), 0, 0);
  EXPECT_TRUE(WaitFor([] { return TrayIconPixels(RGB(0, 190, 0)) > 20; }))
      << "the icon did not come back green";

  // Closing the main window closes the graph too, and the program ends normally.
  EXPECT_EQ(app.Close(), 0u);
}

TEST(GraphWindow, OpensByADoubleClickOnTheFloatingWindowAndOnceOnly) {
  ProgramDir dir;
  ASSERT_TRUE(dir.ready());
  ASSERT_TRUE(dir.Write("ini.ini", IniText(kLoopback)));
  QuorvaneApp app(dir);
  ASSERT_TRUE(app.main());
  // Before any session: empty plots and the words that say so.
  PostMessageA(app.main(), WM_SYSCOMMAND, kGraphSystemCommand, 0);
  HWND graph = WaitForGraphWindow(app);
  ASSERT_TRUE(graph);
  EXPECT_TRUE(ShowsOnScreen(graph, "before-session"));
  EXPECT_EQ(FindColour(CaptureWindow(graph), kGraphGatewayMean).count, 0);
  PostMessageA(graph, WM_CLOSE, 0, 0);
  ASSERT_TRUE(WaitFor([&] { return GraphWindow(app) == nullptr; }));

  app.Click(kIdBtnStart);
  ASSERT_TRUE(WaitFor([&] { return app.Enabled(kIdBtnStop); })) << app.Describe();
  app.Click(kIdBtnWindow);
  const HWND floating = WaitForFloatWindow(app);
  ASSERT_TRUE(floating);
  RECT label{};
  GetWindowRect(GetDlgItem(floating, kIdFloatLabelWw), &label);
  SetCursorPos(label.left + 10, (label.top + label.bottom) / 2);
  for (DWORD flags :
       {MOUSEEVENTF_LEFTDOWN, MOUSEEVENTF_LEFTUP, MOUSEEVENTF_LEFTDOWN, MOUSEEVENTF_LEFTUP}) {
    INPUT input{};
    input.type = INPUT_MOUSE;
    input.mi.dwFlags = flags;
    SendInput(1, &input, sizeof input);
  }
  graph = WaitForGraphWindow(app);
  ASSERT_TRUE(graph) << "a double click opened no graph; " << app.Describe();
  // The menu again brings the same window, never a second one.
  PostMessageA(app.main(), WM_SYSCOMMAND, kGraphSystemCommand, 0);
  Ask(app.main(), WM_NULL);
  EXPECT_EQ(TopLevelWindows(app.processId(), "QuorvaneGraphWindow").size(), 1u);
  EXPECT_EQ(app.Close(), 0u);
}

}  // namespace
}  // namespace qv::gui
