// "生成报告…" in the system menu: after a session, the report of that session appears beside
// its log directory and the program asks the system to open it with the .html program, here
// a stand-in that records what it was given (no browser is started under Wine).
#include "gui_test.h"

namespace qv::gui {
namespace {

constexpr UINT kReportSystemCommand = 0x0210;  // app/report_menu.h

// Makes fake_browser.exe the program that opens .html files, for the test's lifetime.
class HtmlOpener {
 public:
  HtmlOpener(const std::string& exe, const std::string& record) {
    char old[512] = "";
    LONG size = sizeof old;
    hadOld_ = RegQueryValueA(HKEY_CLASSES_ROOT, ".html", old, &size) == ERROR_SUCCESS;
    old_ = old;
    const std::string command = "\"" + exe + "\" \"" + record + "\" \"%1\"";
    ok_ = Set(".html", kClass) && Set(std::string(kClass) + "\\shell\\open\\command", command);
  }
  ~HtmlOpener() {
    if (hadOld_) {
      Set(".html", old_);
    } else {
      RegDeleteKeyA(HKEY_CLASSES_ROOT, ".html");
    }
    RegDeleteTreeA(HKEY_CLASSES_ROOT, kClass);
  }
  bool ok() const { return ok_; }

 private:
  static constexpr const char* kClass = "qvtest.report";
  static bool Set(const std::string& key, const std::string& value) {
    return RegSetValueA(HKEY_CLASSES_ROOT, key.c_str(), REG_SZ, value.c_str(),
                        static_cast<DWORD>(value.size())) == ERROR_SUCCESS;
  }
  bool hadOld_ = false;
  bool ok_ = false;
  std::string old_;
};

TEST(ReportMenu, WritesTheLastSessionsReportAndOpensIt) {
  ProgramDir dir;
  ASSERT_TRUE(dir.ready());
  ASSERT_TRUE(dir.Write("ini.ini", IniText({{"gway_ip", "127.0.0.1"}, {"outer_ip", "127.0.0.1"},
                                            {"log", "1"}})));
  ASSERT_TRUE(CopyFileA(QV_FAKE_BROWSER_EXE, dir.Join("fake_browser.exe").c_str(), FALSE));
  const HtmlOpener opener(dir.Join("fake_browser.exe"), dir.Join("opened.txt"));
  ASSERT_TRUE(opener.ok());
  QuorvaneApp app(dir);
  ASSERT_TRUE(app.main());
  app.Click(kIdBtnStart);
  ASSERT_TRUE(WaitFor([&] { return app.LogLines(kOuter).size() >= 3; })) << app.Describe();
  app.Click(kIdBtnStop);
  ASSERT_TRUE(WaitFor([&] { return app.Enabled(kIdBtnStart); }, kCloseLimitMs));
  const auto sessions = dir.List("log");
  ASSERT_EQ(sessions.size(), 1u);

  PostMessageA(app.main(), WM_SYSCOMMAND, kReportSystemCommand, 0);
  const HWND box = app.WaitForMessageBox();
  ASSERT_TRUE(box) << "no question which session; " << app.Describe();
  EXPECT_TRUE(app.Answer(box, IDYES));  // the last session

  const std::string report = "log\\" + sessions[0] + "-报告.html";
  ASSERT_TRUE(WaitFor([&] { return dir.Exists(report); })) << app.Describe();
  const std::string page = dir.Read(report).value_or("");
  EXPECT_NE(page.find("<svg"), std::string::npos);
  EXPECT_NE(page.find("data-script"), std::string::npos);
  // The .html program was asked to open exactly that file.
  std::string opened;
  EXPECT_TRUE(WaitFor([&] { return !(opened = dir.Read("opened.txt").value_or("")).empty(); }))
      << app.Describe();
  EXPECT_EQ(opened, dir.Join(report));

  // Again: the first report stays, the second takes a new name.
  PostMessageA(app.main(), WM_SYSCOMMAND, kReportSystemCommand, 0);
  const HWND again = app.WaitForMessageBox();
  ASSERT_TRUE(again);
  EXPECT_TRUE(app.Answer(again, IDYES));
  EXPECT_TRUE(WaitFor([&] { return dir.Exists("log\\" + sessions[0] + "-报告(2).html"); }));
  EXPECT_EQ(dir.Read(report).value_or(""), page);
  EXPECT_EQ(app.Close(), 0u);
}

TEST(ReportMenu, CancelWritesNothing) {
  ProgramDir dir;
  ASSERT_TRUE(dir.ready());
  for (const char* folder : {"log", "log\\20200913000000", "log\\20200913000000\\IP"}) {
    ASSERT_TRUE(CreateDirectoryA(dir.Join(folder).c_str(), nullptr));
  }
  ASSERT_TRUE(dir.Write("log\\20200913000000\\IP\\1.流水记录.txt",
                        "开始进行测试...\r\n2020-09-13 00:00:01    响应时间：2ms\r\n"));
  QuorvaneApp app(dir);
  ASSERT_TRUE(app.main());
  PostMessageA(app.main(), WM_SYSCOMMAND, kReportSystemCommand, 0);
  const HWND box = app.WaitForMessageBox();
  ASSERT_TRUE(box) << "the newest session of log\\ is offered; " << app.Describe();
  EXPECT_TRUE(app.Answer(box, IDCANCEL));
  Ask(app.main(), WM_NULL);
  EXPECT_EQ(dir.List("log"), std::vector<std::string>{"20200913000000"});
  EXPECT_EQ(app.Close(), 0u);
}

}  // namespace
}  // namespace qv::gui
