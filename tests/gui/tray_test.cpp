// Minimising: an ordinary minimised window while idle; during a session the window hides and
// only the notification icon brings it back, by a double-click or by "[打开]".
#include "harness/tray.h"

#include "gui_test.h"

namespace qv::gui {
namespace {

bool Hidden(const QuorvaneApp& app) { return !IsWindowVisible(app.main()); }
bool Restored(const QuorvaneApp& app) {
  return IsWindowVisible(app.main()) && !IsIconic(app.main());
}

TEST(Tray, IdleMinimiseStaysAnOrdinaryMinimisedWindow) {
  ProgramDir dir;
  ASSERT_TRUE(dir.ready());
  QuorvaneApp app(dir);
  ASSERT_TRUE(app.main());
  PostMessageA(app.main(), WM_SYSCOMMAND, SC_MINIMIZE, 0);
  ASSERT_TRUE(WaitFor([&] { return IsIconic(app.main()); }));
  // The program has handled the state change once a sent message comes back.
  Ask(app.main(), WM_NULL);
  EXPECT_TRUE(IsWindowVisible(app.main()));
  EXPECT_TRUE(TrayIcons().empty());
  PostMessageA(app.main(), WM_SYSCOMMAND, SC_RESTORE, 0);
  EXPECT_TRUE(WaitFor([&] { return Restored(app); }));
}

TEST(Tray, SessionMinimisesToTheIconAndRestores) {
  ProgramDir dir;
  ASSERT_TRUE(dir.ready());
  ASSERT_TRUE(dir.Write("ini.ini", IniText({{"gway_ip", "127.0.0.1"}, {"outer_ip", "127.0.0.1"}})));
  QuorvaneApp app(dir);
  ASSERT_TRUE(app.main());
  app.Click(kIdBtnStart);
  ASSERT_TRUE(WaitFor([&] { return TrayIcons().size() == 1; })) << "no notification icon";
  const HWND icon = TrayIcons()[0];

  PostMessageA(app.main(), WM_SYSCOMMAND, SC_MINIMIZE, 0);
  ASSERT_TRUE(WaitFor([&] { return Hidden(app); })) << "a minimised session window hides";
  DoubleClickTrayIcon(icon);
  EXPECT_TRUE(WaitFor([&] { return Restored(app); })) << "double-click restores";

  PostMessageA(app.main(), WM_SYSCOMMAND, SC_MINIMIZE, 0);
  ASSERT_TRUE(WaitFor([&] { return Hidden(app); }));
  RightClickTrayIcon(icon);
  ASSERT_TRUE(ChooseFromPopupMenu(app.processId(), 0)) << "no menu; " << app.Describe();
  EXPECT_TRUE(WaitFor([&] { return Restored(app); })) << "[打开] restores";
  EXPECT_TRUE(app.running());

  app.Click(kIdBtnStop);
  EXPECT_TRUE(WaitFor([] { return TrayIcons().empty(); }, kCloseLimitMs))
      << "stop removes the icon";
  EXPECT_EQ(app.Close(), 0u);
}

}  // namespace
}  // namespace qv::gui
