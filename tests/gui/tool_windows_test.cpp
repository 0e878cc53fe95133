// The floating status window and the help window of the running program, driven through the
// main window's buttons: the floating window's place (default, remembered across closing and
// across sessions, (0, 0) and (1, 1) counting as none), its style, its labels after loopback
// replies, the toggle and the stop closing it; the help text and its modality; the record list
// with no session, as the screen shows it.
#include "harness/tool_windows.h"

#include <algorithm>
#include <cstdlib>
#include <regex>

#include "app/window_contract.h"
#include "gui_test.h"
#include "harness/screen_check.h"

namespace qv::gui {
namespace {

constexpr int kSessionLimitMs = 20000;
const std::vector<std::pair<std::string, std::string>> kLoopback = {{"gway_ip", "127.0.0.1"},
                                                                    {"outer_ip", "127.0.0.1"}};

POINT TopLeft(HWND window) {
  RECT rect{};
  GetWindowRect(window, &rect);
  return {rect.left, rect.top};
}

void StartLoopbackSession(QuorvaneApp& app) {
  app.Click(kIdBtnStart);
  ASSERT_TRUE(WaitFor([&] { return app.Enabled(kIdBtnStop); })) << app.Describe();
}

void StopSession(QuorvaneApp& app) {
  app.Click(kIdBtnStop);
  ASSERT_TRUE(WaitFor([&] { return app.Enabled(kIdBtnStart); }, kCloseLimitMs));
}

// btn_window twice: the window closes and opens again; returns where it reopened.
POINT Reopen(QuorvaneApp& app) {
  app.Click(kIdBtnWindow);
  EXPECT_TRUE(WaitFor([&] { return FloatWindow(app) == nullptr; })) << "not closed";
  app.Click(kIdBtnWindow);
  HWND window = WaitForFloatWindow(app);
  EXPECT_TRUE(window) << "not reopened";
  return window ? TopLeft(window) : POINT{-1, -1};
}

// A move as a drag ends: the window is at its new place.
void MoveTo(HWND window, int left, int top) {
  SetWindowPos(window, nullptr, left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  WaitFor([&] { return TopLeft(window).x == left && TopLeft(window).y == top; });
}

TEST(FloatWindow, OpensTopRightAndKeepsItsPlaceAcrossClosingAndSessions) {
  ProgramDir dir;
  ASSERT_TRUE(dir.ready());
  ASSERT_TRUE(dir.Write("ini.ini", IniText(kLoopback)));
  QuorvaneApp app(dir);
  ASSERT_TRUE(app.main());
  ASSERT_EQ(GetSystemMetrics(SM_CXSCREEN), 1920) << "the tests run on a 1920-pixel screen";
  EXPECT_FALSE(app.Enabled(kIdBtnWindow));
  StartLoopbackSession(app);

  app.Click(kIdBtnWindow);
  HWND window = WaitForFloatWindow(app);
  ASSERT_TRUE(window) << app.Describe();
  RECT rect{};
  GetWindowRect(window, &rect);
  EXPECT_EQ(rect.left, 1800);
  EXPECT_EQ(rect.top, 1);
  EXPECT_EQ(rect.right - rect.left, 70);
  EXPECT_EQ(rect.bottom - rect.top, 40);
  const LONG style = GetWindowLongW(window, GWL_STYLE);
  const LONG exStyle = GetWindowLongW(window, GWL_EXSTYLE);
  EXPECT_EQ(style & (WS_CAPTION | WS_BORDER | WS_THICKFRAME), 0);
  EXPECT_NE(exStyle & WS_EX_TOPMOST, 0);
  EXPECT_NE(exStyle & WS_EX_TOOLWINDOW, 0);
  EXPECT_EQ(GetWindow(window, GW_OWNER), nullptr);

  // Loopback answers at once: black on green, "  IP:" or "外网:" and the latency in ms.
  HWND labels[] = {GetDlgItem(window, kIdFloatLabelWg), GetDlgItem(window, kIdFloatLabelWw)};
  const std::regex texts[] = {std::regex("  IP:[0-9]+ms"), std::regex("外网:[0-9]+ms")};
  for (int target : {kGateway, kOuter}) {
    std::string text;
    EXPECT_TRUE(
        WaitFor([&] { return std::regex_match(text = TextOf(labels[target]), texts[target]); },
                kSessionLimitMs))
        << text;
    EXPECT_TRUE(WaitFor([&] { return LabelBackground(labels[target]) == RGB(0, 255, 0); }))
        << std::hex << LabelBackground(labels[target]);
  }

  MoveTo(window, 300, 200);
  POINT place = Reopen(app);
  EXPECT_EQ(place.x, 300);
  EXPECT_EQ(place.y, 200);

  // The stop closes it; the next session's window opens where the last one was.
  StopSession(app);
  EXPECT_TRUE(WaitFor([&] { return FloatWindow(app) == nullptr; }));
  EXPECT_FALSE(app.Enabled(kIdBtnWindow));
  StartLoopbackSession(app);
  app.Click(kIdBtnWindow);
  window = WaitForFloatWindow(app);
  ASSERT_TRUE(window);
  EXPECT_EQ(TopLeft(window).x, 300);
  EXPECT_EQ(TopLeft(window).y, 200);

  for (POINT corner : {POINT{0, 0}, POINT{1, 1}}) {
    SCOPED_TRACE(std::to_string(corner.x) + "," + std::to_string(corner.y));
    window = FloatWindow(app);
    ASSERT_TRUE(window);
    MoveTo(window, corner.x, corner.y);
    place = Reopen(app);
    EXPECT_EQ(place.x, 1800);
    EXPECT_EQ(place.y, 1);
  }
  EXPECT_EQ(app.Close(), 0u);
}

void Mouse(DWORD flags) {
  INPUT input{};
  input.type = INPUT_MOUSE;
  input.mi.dwFlags = flags;
  SendInput(1, &input, sizeof input);
}

// Whether the thread of `window` runs the move loop of a drag.
bool Dragging(HWND window) {
  GUITHREADINFO info{};
  info.cbSize = sizeof info;
  return GetGUIThreadInfo(GetWindowThreadProcessId(window, nullptr), &info) &&
         (info.flags & GUI_INMOVESIZE) != 0;
}

bool CursorAt(POINT point) {
  POINT at{};
  return GetCursorPos(&at) && at.x == point.x && at.y == point.y;
}

// A press on a label, a move with the button held and the release: the window follows the
// mouse as if its caption had been grabbed, and the next opening remembers the place.
TEST(FloatWindow, APressOnALabelDragsTheWindow) {
  ProgramDir dir;
  ASSERT_TRUE(dir.ready());
  ASSERT_TRUE(dir.Write("ini.ini", IniText(kLoopback)));
  QuorvaneApp app(dir);
  ASSERT_TRUE(app.main());
  StartLoopbackSession(app);
  app.Click(kIdBtnWindow);
  HWND window = WaitForFloatWindow(app);
  ASSERT_TRUE(window);
  RECT label{};
  GetWindowRect(GetDlgItem(window, kIdFloatLabelWw), &label);
  POINT press{label.left + 10, (label.top + label.bottom) / 2};
  SetCursorPos(press.x, press.y);
  ASSERT_TRUE(WaitFor([&] { return CursorAt(press); }));
  Mouse(MOUSEEVENTF_LEFTDOWN);
  // The move loop takes the cursor's place when it begins: the moves come after that. Each
  // move's message carries its own place, so they need not wait for one another.
  ASSERT_TRUE(WaitFor([&] { return Dragging(window); })) << "the press started no drag";
  for (int step = 1; step <= 10; ++step) {
    SetCursorPos(press.x - 150 * step, press.y + 40 * step);
    Mouse(MOUSEEVENTF_MOVE);
  }
  // The X server reports every warp back to the program, late on a busy machine, and a late
  // report moves the window back where an earlier step had it. So the last place is set again
  // until the window has followed it and stayed there for half a second; only then is the
  // button released.
  const POINT last{press.x - 1500, press.y + 400};
  int calmChecks = 0;
  EXPECT_TRUE(WaitFor([&] {
    const POINT at = TopLeft(window);
    if (at.x == 1800 - 1500 && at.y == 401) return ++calmChecks >= 25;
    calmChecks = 0;
    SetCursorPos(last.x, last.y);
    Mouse(MOUSEEVENTF_MOVE);
    return false;
  })) << "the window did not follow the cursor: "
      << TopLeft(window).x << "," << TopLeft(window).y;
  Mouse(MOUSEEVENTF_LEFTUP);
  EXPECT_TRUE(WaitFor([&] { return !Dragging(window); })) << "the release ended no drag";
  EXPECT_TRUE(WaitFor([&] { return TopLeft(window).x == 1800 - 1500 && TopLeft(window).y == 401; }))
      << TopLeft(window).x << "," << TopLeft(window).y;
  POINT place = Reopen(app);
  EXPECT_EQ(place.x, 300);
  EXPECT_EQ(place.y, 401);
  EXPECT_EQ(app.Close(), 0u);
}

TEST(FloatWindow, ClosingTheMainWindowClosesIt) {
  ProgramDir dir;
  ASSERT_TRUE(dir.ready());
  ASSERT_TRUE(dir.Write("ini.ini", IniText(kLoopback)));
  QuorvaneApp app(dir);
  ASSERT_TRUE(app.main());
  StartLoopbackSession(app);
  app.Click(kIdBtnWindow);
  ASSERT_TRUE(WaitForFloatWindow(app));
  EXPECT_EQ(app.Close(), 0u);
  EXPECT_FALSE(app.running());
}

// The 35 lines, CR LF between them, none after the last.
const std::string kHelpText =
    "软件说明：\r\n\r\n"
    "1.程序同时检查网关和外网，辅助判断路由是否断流，外网否稳定；\r\n\r\n"
    "2.\"平均速度\"：所有ping值的平均值，此平均值不包含丢包情况；\r\n\r\n"
    "3.“80ms ≤>0ms   数：”：ping值在80毫秒以内的，\r\n\r\n"
    "   其他的依次类推，当ping值大于5000毫秒或者超时等算作：超时/丢包；\r\n\r\n"
    "4.“次数”：一共ping了多少次，\r\n\r\n"
    "  “丢包”：超时/丢包的百分比，\r\n\r\n"
    "    “快”：ping值在0-80毫秒的百分比，\r\n\r\n"
    "    “中”：ping值在80-240毫秒的百分比，\r\n\r\n"
    "    “缓”：ping值在240-400毫秒的百分比，\r\n\r\n"
    "    “慢”：ping值在400毫秒以上的百分比；\r\n\r\n"
    "5.软件中含有“记录”两个字的选项，是为了记录下网络波动的信息：\r\n\r\n"
    "  a.什么时间发生的波动，发生的时长是多少；\r\n\r\n"
    "  b.可以记录ping值过大的数据，也可以记录超时/丢包的数据；\r\n\r\n"
    "  c.记录时可以按忽略数量进行时长的判断，例如：\r\n\r\n"
    "    ①记录超时包列表，记录时忽略2条\r\n\r\n"
    "    ②两个超时包中间如果有两个及以下ping通的包，则认为还是在超时状态；\r\n\r\n"
    "    ③两个超时包中间如果有三个及以上ping通的包，则认为超时状态结束；";

HWND WaitForHelpWindow(const QuorvaneApp& app) {
  return WaitFor([&]() -> HWND {
    for (HWND box : TopLevelWindows(app.processId(), "#32770")) {
      if (TextOf(box) == "程序说明") return box;
    }
    return nullptr;
  });
}

TEST(HelpWindow, ShowsTheTextModallyOverTheMainWindow) {
  ProgramDir dir;
  ASSERT_TRUE(dir.ready());
  QuorvaneApp app(dir);
  ASSERT_TRUE(app.main());
  app.ClickLater(kIdBtnReadme);  // the handler returns only when the dialog closes
  HWND help = WaitForHelpWindow(app);
  ASSERT_TRUE(help) << app.Describe();
  EXPECT_EQ(GetWindow(help, GW_OWNER), app.main());
  EXPECT_FALSE(IsWindowEnabled(app.main()));  // the main window takes no input
  HWND label = GetDlgItem(help, kIdHelpText);
  ASSERT_TRUE(label);
  EXPECT_EQ(TextOf(label), kHelpText);
  EXPECT_EQ(std::count(kHelpText.begin(), kHelpText.end(), '\n'), 34);
  RECT rect{};
  GetWindowRect(help, &rect);
  EXPECT_EQ(rect.right - rect.left, 520);
  RECT labelRect{};
  GetWindowRect(label, &labelRect);
  EXPECT_EQ(labelRect.right - labelRect.left, 502);
  EXPECT_EQ(labelRect.bottom - labelRect.top, 508);
  EXPECT_GE(rect.bottom, labelRect.bottom);
  // White below the last line once the dialog has painted its text (the dialog's own face
  // shows there until then).
  const POINT belowText{(labelRect.left + labelRect.right) / 2, labelRect.bottom - 3};
  COLORREF seen = 0;
  EXPECT_TRUE(WaitFor([&] {
    const ScreenShot pixel =
        CaptureScreen({belowText.x, belowText.y, belowText.x + 1, belowText.y + 1});
    return !pixel.empty() && (seen = pixel.pixels[0]) == RGB(255, 255, 255);
  })) << "colour 0x"
      << std::hex << seen;
  EXPECT_TRUE(ShowsOnScreen(help, "help"));

  PostMessageW(help, WM_CLOSE, 0, 0);
  EXPECT_TRUE(WaitFor([&] { return !IsWindow(help); }));
  EXPECT_TRUE(WaitFor([&] { return IsWindowEnabled(app.main()) != FALSE; }));
  EXPECT_EQ(app.Close(), 0u);
}

std::string Place(RECT r) {
  return std::to_string(r.left) + "," + std::to_string(r.top) + " " +
         std::to_string(r.right - r.left) + "x" + std::to_string(r.bottom - r.top);
}

// With no session since start-up the "查记录" buttons are still disabled; the test enables one
// to open the window as a session's first episode would. Each empty list shows "无数据" in its
// middle: ink of the same size at the same place from the list's top left corner in all four,
// centred on the list to within the half pixel that an odd difference of sizes leaves.
TEST(RecordListWindow, EmptyListsShowNoDataInTheirMiddleUnderTheProgramsIcon) {
  ProgramDir dir;
  ASSERT_TRUE(dir.ready());
  QuorvaneApp app(dir);
  ASSERT_TRUE(app.main());
  EnableWindow(app.Control(kIdBtnWgPing), TRUE);
  ASSERT_TRUE(WaitFor([&] { return app.Enabled(kIdBtnWgPing); }));
  app.Click(kIdBtnWgPing);
  HWND window = WaitFor([&]() -> HWND {
    HWND found = WindowOfClass(app, kRecordListWindowClass);
    return found && IsWindowVisible(found) && GetPropW(found, kRecordFilledProperty) ? found
                                                                                     : nullptr;
  });
  ASSERT_TRUE(window) << app.Describe();
  EXPECT_TRUE(WaitFor([&] { return CaptionShowsProgramIcon(window); }));
  std::vector<HWND> lists;
  for (int row = 0; row < 4; ++row) lists.push_back(GetDlgItem(window, kIdRecordList0 + row));
  EXPECT_TRUE(ShowsOnScreen(window, "empty", lists));
  RECT frame{};
  GetWindowRect(window, &frame);
  const ScreenShot shot = CaptureScreen(frame);
  ASSERT_FALSE(shot.empty());
  std::string firstInkPlace;
  for (int row = 0; row < 4; ++row) {
    SCOPED_TRACE(row);
    EXPECT_TRUE(ListBoxLines(lists[row]).empty());
    HWND label = GetDlgItem(window, kIdRecordEmpty0 + row);
    EXPECT_TRUE(IsWindowVisible(label));
    EXPECT_EQ(TextOf(label), "无数据");
    RECT client{};
    GetClientRect(lists[row], &client);
    MapWindowPoints(lists[row], nullptr, reinterpret_cast<POINT*>(&client), 2);
    const RECT ink = InkBounds(shot, client);
    ASSERT_FALSE(IsRectEmpty(&ink));
    EXPECT_LE(std::abs((ink.left + ink.right) - (client.left + client.right)), 1)
        << "ink " << Place(ink) << " in the list's " << Place(client);
    EXPECT_LE(std::abs((ink.top + ink.bottom) - (client.top + client.bottom)), 1)
        << "ink " << Place(ink) << " in the list's " << Place(client);
    RECT fromCorner = ink;
    OffsetRect(&fromCorner, -client.left, -client.top);
    if (row == 0) firstInkPlace = Place(fromCorner);
    EXPECT_EQ(Place(fromCorner), firstInkPlace);
  }
  EXPECT_EQ(app.Close(), 0u);
}

}  // namespace
}  // namespace qv::gui
