// The first start in a directory without ini.ini: the defaults, the window's layout and
// states, and the six keys the load writes.
#include "gui_test.h"

namespace qv::gui {
namespace {

// Sends WM_GETTEXT with a time limit, so a hung window cannot block the test; the text is cut at
// 256 UTF-16 units, and because the buffer starts empty, a call that times out yields "".
std::wstring WideTextOf(HWND window) {
  wchar_t text[256] = L"";
  DWORD_PTR ignored;
  SendMessageTimeoutW(window, WM_GETTEXT, 256, reinterpret_cast<LPARAM>(text), SMTO_NORMAL,
                      kAnswerLimitMs, &ignored);
  return text;
}

// A control's rectangle in the main window's client coordinates.
RECT ClientRect(HWND main, HWND control) {
  RECT r{};
  GetWindowRect(control, &r);
  // RECT is laid out as two POINTs, so mapping two points moves both corners from screen
  // coordinates into main's client coordinates.
  MapWindowPoints(HWND_DESKTOP, main, reinterpret_cast<POINT*>(&r), 2);
  return r;
}

TEST(FirstRun, ShowsTheDefaults) {
  ProgramDir dir;
  ASSERT_TRUE(dir.ready());
  QuorvaneApp app(dir);
  ASSERT_TRUE(app.main());

  EXPECT_EQ(app.Text(kIdComboGateway), "");
  EXPECT_EQ(ComboSelection(app.Control(kIdComboGateway)), -1);
  HWND outer = app.Control(kIdComboOuter);
  EXPECT_EQ(ComboCount(outer), 2);  // two well-known host names
  EXPECT_EQ(ComboSelection(outer), 0);
  EXPECT_EQ(app.Text(kIdComboOuter), ComboItem(outer, 0));
  EXPECT_EQ(app.Text(kIdEditGatewaySize), "32");
  EXPECT_EQ(app.Text(kIdEditOuterSize), "32");
  EXPECT_FALSE(app.Checked(kIdCheckLog));
  for (int target : {kGateway, kOuter}) {
    SCOPED_TRACE(target);
    EXPECT_EQ(app.Text(PanelId(target, kOffEditThreshold)), "500");
    for (int offset : {kOffComboPing, kOffComboTimeout}) {
      HWND combo = app.Control(PanelId(target, offset));
      // Both ignore combos of each panel list the counts 0 to 3 as text and start at 0.
      ASSERT_EQ(ComboCount(combo), 4);
      for (int i = 0; i < 4; ++i) EXPECT_EQ(ComboItem(combo, i), std::to_string(i));
      EXPECT_EQ(ComboSelection(combo), 0);
    }
    EXPECT_FALSE(app.Checked(PanelId(target, kOffCheckPing)));
    EXPECT_FALSE(app.Checked(PanelId(target, kOffCheckTimeout)));
    // All eight bucket count boxes of a panel start at "0".
    for (int box = 0; box < 8; ++box) EXPECT_EQ(app.Text(PanelId(target, kOffCount0 + box)), "0");
    EXPECT_EQ(app.Text(PanelId(target, kOffAnalysis)), "");
    EXPECT_TRUE(app.LogLines(target).empty());
  }
  EXPECT_EQ(app.Text(kIdGroupWg), "IP地址测试结果");
  EXPECT_EQ(app.Text(kIdGroupWw), "外网地址测试结果");
  EXPECT_EQ(WideTextOf(app.main()), kMainWindowCaption);
}

TEST(FirstRun, IdleStateOfTheControls) {
  ProgramDir dir;
  ASSERT_TRUE(dir.ready());
  QuorvaneApp app(dir);
  ASSERT_TRUE(app.main());
  // Inputs and the actions available while idle start enabled.
  for (int id : {kIdComboGateway, kIdComboOuter, kIdEditGatewaySize, kIdEditOuterSize, kIdCheckLog,
                 kIdBtnStart, kIdBtnTracert, kIdBtnSpeedtest, kIdBtnReadme, kIdCheckWgPing,
                 kIdCheckWgTimeout, kIdCheckWwPing, kIdCheckWwTimeout, kIdEditWg500, kIdEditWw500,
                 kIdComboWgPing, kIdComboWgTimeout, kIdComboWwPing, kIdComboWwTimeout})
    EXPECT_TRUE(app.Enabled(id)) << id;
  // Stop, the window button and the four record buttons start disabled, since no session is
  // running and no episode has been recorded.
  for (int id :
       {kIdBtnStop, kIdBtnWindow, kIdBtnWgPing, kIdBtnWgTimeout, kIdBtnWwPing, kIdBtnWwTimeout})
    EXPECT_FALSE(app.Enabled(id)) << id;
}

TEST(FirstRun, WritesExactlySixKeys) {
  ProgramDir dir;
  ASSERT_TRUE(dir.ready());
  {
    QuorvaneApp app(dir);
    ASSERT_TRUE(app.main());
    EXPECT_EQ(app.Close(), 0u);
  }
  // value_or turns a missing file into a text that cannot match, so the failure shows what was
  // expected.
  EXPECT_EQ(dir.Read("ini.ini").value_or("<no file>"), IniText({{"gway_pi_start", "0"},
                                                                {"gway_ou_start", "0"},
                                                                {"outer_pi_start", "0"},
                                                                {"outer_ou_start", "0"},
                                                                {"gway_size", "32"},
                                                                {"outer_size", "32"}}));
  // Nothing else: no log directory without a session.
  EXPECT_EQ(dir.List(""), (std::vector<std::string>{"ini.ini", "quorvane.exe"}));
}

// The window: 1024 by 725, centred, fixed border, no maximise box; a sample of controls at
// their places (function area at 8,8; panels at 8,89 and 513,89; log boxes in the window).
TEST(FirstRun, LayoutOfTheMainWindow) {
  ProgramDir dir;
  ASSERT_TRUE(dir.ready());
  QuorvaneApp app(dir);
  ASSERT_TRUE(app.main());
  RECT window{};
  GetWindowRect(app.main(), &window);
  // The outer window rectangle, borders included, must be exactly 1024 by 725.
  EXPECT_EQ(window.right - window.left, 1024);
  EXPECT_EQ(window.bottom - window.top, 725);
  // Integer division of an odd leftover can differ by a pixel from how the window was centred,
  // hence the tolerance of 1.
  EXPECT_NEAR(window.left, (GetSystemMetrics(SM_CXSCREEN) - 1024) / 2, 1);
  EXPECT_NEAR(window.top, (GetSystemMetrics(SM_CYSCREEN) - 725) / 2, 1);
  const LONG style = GetWindowLongA(app.main(), GWL_STYLE);
  EXPECT_FALSE(style & WS_MAXIMIZEBOX);
  EXPECT_FALSE(style & WS_THICKFRAME);
  EXPECT_TRUE(style & WS_MINIMIZEBOX);
  EXPECT_TRUE(style & WS_SYSMENU);

  struct Place {
    int id, x, y, width, height;  // height 0: not checked (a combo's height follows its font)
  };
  const Place places[] = {
      {kIdGroupFunctions, 8, 8, 1005, 75},
      {kIdComboGateway, 8 + 104, 8 + 17, 192, 0},
      {kIdEditGatewaySize, 8 + 348, 8 + 17, 40, 22},
      {kIdEditOuterSize, 8 + 348, 8 + 44, 40, 22},
      {kIdBtnStart, 8 + 500, 8 + 17, 80, 48},
      {kIdBtnReadme, 8 + 921, 8 + 17, 80, 48},
      {kIdGroupWg, 8, 89, 500, 240},
      {kIdGroupWw, 513, 89, 500, 240},
      {kIdEditWg80, 8 + 150, 89 + 16, 60, 24},
      {kIdEditWw5000, 513 + 402, 89 + 101, 60, 24},
      {kIdEditWgFx, 8 + 6, 89 + 129, 490, 47},
      {kIdEditWw500, 513 + 132, 89 + 183, 36, 24},
      {kIdComboWgTimeout, 8 + 314, 89 + 212, 40, 0},
      {kIdBtnWwTimeout, 513 + 433, 89 + 212, 64, 24},
      {kIdEditWgLog, 9, 336, 495, 350},
      {kIdEditWwLog, 514, 336, 495, 350},
  };
  // Each control's client position and width must match; its height is checked only when the table
  // gives a non-zero height.
  for (const Place& p : places) {
    SCOPED_TRACE(p.id);
    const RECT r = ClientRect(app.main(), app.Control(p.id));
    EXPECT_EQ(r.left, p.x);
    EXPECT_EQ(r.top, p.y);
    EXPECT_EQ(r.right - r.left, p.width);
    if (p.height) {
      EXPECT_EQ(r.bottom - r.top, p.height);
    }
  }
}

}  // namespace
}  // namespace qv::gui
