// Logging that fails during a session (here a file named log where the log folder goes): the
// program says so once, in a notice that holds up neither the probes nor the session, and
// leaves the file in the way as it was.
#include "gui_test.h"

namespace qv::gui {
namespace {

constexpr char kNotice[] =
    "写日志文件失败（磁盘已满，或无法建立日志文件夹），本次测试的日志文件从此缺少记录。\r\n\r\n"
    "测试照常进行，窗口中的结果不受影响。";
constexpr int kSessionLimitMs = 30000;

TEST(LoggingFailure, IsNoticedOnceWhileTheSessionRunsOn) {
  ProgramDir dir;
  ASSERT_TRUE(dir.Write(
      "ini.ini", IniText({{"gway_ip", "127.0.0.1"}, {"outer_ip", "127.0.0.1"}, {"log", "1"}})));
  ASSERT_TRUE(dir.Write("log", "not a folder"));
  QuorvaneApp app(dir);
  ASSERT_TRUE(app.main());
  ASSERT_TRUE(IsChecked(app.Control(kIdCheckLog)));
  app.Click(kIdBtnStart);
  HWND box = app.WaitForMessageBox(kSessionLimitMs);
  ASSERT_TRUE(box) << "no notice; " << app.Describe();
  EXPECT_EQ(TextOf(box), "温馨提示：");
  EXPECT_EQ(TextOf(GetDlgItem(box, 0xFFFF)), kNotice);
  // The probes go on while the notice waits for its answer.
  const size_t shown = app.LogLines(kOuter).size();
  EXPECT_TRUE(WaitFor([&] { return app.LogLines(kOuter).size() >= shown + 2; }, kSessionLimitMs))
      << "the log box stayed at " << shown << " lines";
  EXPECT_TRUE(IsWindow(box));
  EXPECT_TRUE(app.Answer(box, IDOK));

  // Once per session: more probes, and no second notice.
  const size_t later = app.LogLines(kOuter).size();
  EXPECT_TRUE(WaitFor([&] { return app.LogLines(kOuter).size() >= later + 2; }, kSessionLimitMs));
  EXPECT_EQ(app.WaitForMessageBox(1000), nullptr) << "a second notice: " << app.Describe();
  EXPECT_TRUE(app.Enabled(kIdBtnStop)) << "the session runs on";
  app.Click(kIdBtnStop);
  EXPECT_TRUE(WaitFor([&] { return app.Enabled(kIdBtnStart); }, kCloseLimitMs));
  EXPECT_EQ(app.WaitForMessageBox(1000), nullptr) << "a notice at the stop: " << app.Describe();
  EXPECT_EQ(dir.Read("log").value_or(""), "not a folder");
  EXPECT_EQ(app.Close(), 0u);
}

}  // namespace
}  // namespace qv::gui
