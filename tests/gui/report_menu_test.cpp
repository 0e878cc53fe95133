// "生成报告…" in the system menu: after a session, the report of that session appears beside
// its log directory and the program asks the system to open it with the .html program, here
// a stand-in that records what it was given (no browser is started under Wine). The page names
// the addresses of this run's session and says when that session was still running; a long
// session is read while the window goes on answering; a folder that holds no session is
// refused and the folder dialog comes again.
#include <cstdio>

#include "gui_test.h"
#include "harness/html_opener.h"

namespace qv::gui {
namespace {

constexpr UINT kReportSystemCommand = 0x0210;  // app/report_menu.h

bool Contains(const std::string& page, const std::string& gbk) { return PageContains(page, gbk); }

bool Complete(const std::string& page) { return PageComplete(page); }

// The report command, answered "是" (the session it offers); the file it then writes, whole.
std::string ReportOfOfferedSession(const QuorvaneApp& app, const ProgramDir& dir,
                                   const std::string& report) {
  PostMessageA(app.main(), WM_SYSCOMMAND, kReportSystemCommand, 0);
  // A loaded machine with a session running may take a while to show the question.
  const HWND box = app.WaitForMessageBox(kCloseLimitMs);
  EXPECT_TRUE(box) << "no question which session; " << app.Describe();
  if (!box) return {};
  EXPECT_TRUE(app.Answer(box, IDYES));
  std::string page;
  EXPECT_TRUE(WaitFor([&] { return Complete(page = dir.Read(report).value_or("")); }))
      << report << "; " << app.Describe();
  return page;
}

// ini.ini of a logged session, the gateway 127.0.0.1 and the outer host at `outer`.
std::string LoggedSessionIni(const char* outer) {
  return IniText({{"gway_ip", "127.0.0.1"}, {"outer_ip", outer}, {"log", "1"}});
}

// Starts the session and waits for the outer host's first replies in its log box.
testing::AssertionResult StartUntilReplies(const QuorvaneApp& app) {
  app.Click(kIdBtnStart);
  if (WaitFor([&] { return app.LogLines(kOuter).size() >= 3; })) return testing::AssertionSuccess();
  return testing::AssertionFailure() << "no replies; " << app.Describe();
}

constexpr char kTargets[] = "目标：IP（网关） 127.0.0.1，外网 127.0.0.2";
constexpr char kSnapshot[] = "测试仍在进行：本报告是生成时的快照，之后的记录不在其中。";

TEST(ReportMenu, NamesTheAddressesAndSaysWhenTheSessionStillRuns) {
  ProgramDir dir;
  ASSERT_TRUE(dir.ready());
  ASSERT_TRUE(dir.Write("ini.ini", LoggedSessionIni("127.0.0.2")));
  const HtmlOpener opener(dir, QV_FAKE_BROWSER_EXE);
  ASSERT_TRUE(opener.ok());
  QuorvaneApp app(dir);
  ASSERT_TRUE(app.main());
  ASSERT_TRUE(StartUntilReplies(app));
  const auto sessions = dir.List("log");
  ASSERT_EQ(sessions.size(), 1u);
  const std::string stem = "log\\" + sessions[0] + "-报告";

  const std::string running = ReportOfOfferedSession(app, dir, stem + ".html");
  EXPECT_TRUE(Contains(running, kTargets));
  EXPECT_TRUE(Contains(running, kSnapshot));
  EXPECT_TRUE(app.Enabled(kIdBtnStop)) << "the session runs on";

  app.Click(kIdBtnStop);
  ASSERT_TRUE(WaitFor([&] { return app.Enabled(kIdBtnStart); }, kCloseLimitMs));
  const std::string stopped = ReportOfOfferedSession(app, dir, stem + "(2).html");
  EXPECT_TRUE(Contains(stopped, kTargets));
  EXPECT_FALSE(Contains(stopped, kSnapshot));
  EXPECT_EQ(app.Close(), 0u);
}

// A flow file of `lines` replies, one a second from 2020-09-13 00:00:00.
std::string LongFlow(int lines) {
  std::string text = "开始进行测试...\r\n";
  SYSTEMTIME start{2020, 9, 0, 13, 0, 0, 0, 0};
  FILETIME at{};
  SystemTimeToFileTime(&start, &at);
  ULARGE_INTEGER ticks{{at.dwLowDateTime, at.dwHighDateTime}};
  char line[64];
  for (int i = 0; i < lines; ++i, ticks.QuadPart += 10000000ULL) {
    FILETIME now{ticks.LowPart, ticks.HighPart};
    SYSTEMTIME t{};
    FileTimeToSystemTime(&now, &t);
    snprintf(line, sizeof line, "%04d-%02d-%02d %02d:%02d:%02d    响应时间：%dms\r\n", t.wYear,
             t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond, 2 + i % 7);
    text += line;
  }
  return text;
}

// Thirty days of probes (about 110 MB): while they are read, the window takes typing, and the
// report is not yet whole when the typed text shows. A week was read within a second on a fast
// machine, quicker than the answer and the typing; a month gives the read several seconds.
TEST(ReportMenu, ALongSessionIsReadWhileTheWindowAnswers) {
  ProgramDir dir;
  ASSERT_TRUE(dir.ready());
  for (const char* folder : {"log", "log\\20200913000000", "log\\20200913000000\\IP"}) {
    ASSERT_TRUE(CreateDirectoryA(dir.Join(folder).c_str(), nullptr));
  }
  ASSERT_TRUE(dir.Write("log\\20200913000000\\IP\\1.流水记录.txt", LongFlow(30 * 86400)));
  QuorvaneApp app(dir);
  ASSERT_TRUE(app.main());
  PostMessageA(app.main(), WM_SYSCOMMAND, kReportSystemCommand, 0);
  // A loaded machine with a session running may take a while to show the question.
  const HWND box = app.WaitForMessageBox(kCloseLimitMs);
  ASSERT_TRUE(box) << app.Describe();
  ASSERT_TRUE(app.Answer(box, IDYES));
  const std::string report = "log\\20200913000000-报告.html";
  app.Type(kIdEditGatewaySize, "64");
  EXPECT_EQ(WaitForText(app, kIdEditGatewaySize, "64"), "64");
  EXPECT_FALSE(Complete(dir.Read(report).value_or(""))) << "the report was written first";
  std::string page;
  EXPECT_TRUE(WaitFor([&] { return Complete(page = dir.Read(report).value_or("")); }, 120000));
  EXPECT_NE(page.find("<svg"), std::string::npos);
  EXPECT_EQ(app.Close(), 0u);
}

// The folder dialog and the refusal are both dialog boxes: the refusal has a message text.
bool IsMessageBox(HWND box) { return GetDlgItem(box, 0xFFFF) != nullptr; }

// The command given again while the month is read (the window answers meanwhile) is not lost:
// its question comes once the first report is written and opened.
TEST(ReportMenu, ACommandGivenWhileAReportIsWrittenComesAfterIt) {
  ProgramDir dir;
  ASSERT_TRUE(dir.ready());
  for (const char* folder : {"log", "log\\20200913000000", "log\\20200913000000\\IP"}) {
    ASSERT_TRUE(CreateDirectoryA(dir.Join(folder).c_str(), nullptr));
  }
  ASSERT_TRUE(dir.Write("log\\20200913000000\\IP\\1.流水记录.txt", LongFlow(30 * 86400)));
  const HtmlOpener opener(dir, QV_FAKE_BROWSER_EXE);
  ASSERT_TRUE(opener.ok());
  QuorvaneApp app(dir);
  ASSERT_TRUE(app.main());
  PostMessageA(app.main(), WM_SYSCOMMAND, kReportSystemCommand, 0);
  const HWND first = app.WaitForMessageBox(kCloseLimitMs);
  ASSERT_TRUE(first) << app.Describe();
  ASSERT_TRUE(app.Answer(first, IDYES));
  PostMessageA(app.main(), WM_SYSCOMMAND, kReportSystemCommand, 0);
  const std::string report = "log\\20200913000000-报告.html";
  EXPECT_FALSE(Complete(dir.Read(report).value_or(""))) << "the report was written first";
  EXPECT_TRUE(WaitFor([&] { return Complete(dir.Read(report).value_or("")); }, 120000));
  EXPECT_TRUE(WaitFor([&] { return dir.Exists("opened.txt"); })) << app.Describe();
  const HWND second = app.WaitForMessageBox(kCloseLimitMs);
  ASSERT_TRUE(second) << "the second command was lost; " << app.Describe();
  ASSERT_TRUE(IsMessageBox(second));
  EXPECT_NE(TextOf(GetDlgItem(second, 0xFFFF)).find("生成上次测试的报告"), std::string::npos)
      << TextOf(GetDlgItem(second, 0xFFFF));
  ASSERT_TRUE(app.Answer(second, IDCANCEL));
  EXPECT_EQ(app.Close(), 0u);
}

TEST(ReportMenu, AFolderWithoutASessionIsRefusedAndAnotherCanBePicked) {
  ProgramDir dir;
  ASSERT_TRUE(dir.ready());
  ASSERT_TRUE(CreateDirectoryA(dir.Join("log").c_str(), nullptr));
  QuorvaneApp app(dir);
  ASSERT_TRUE(app.main());
  // No session in log\: the folder dialog comes at once, opened on log\ itself.
  PostMessageA(app.main(), WM_SYSCOMMAND, kReportSystemCommand, 0);
  const HWND picker = app.WaitForMessageBox();
  ASSERT_TRUE(picker) << app.Describe();
  ASSERT_FALSE(IsMessageBox(picker));
  ASSERT_TRUE(app.Answer(picker, IDOK));
  const HWND refusal = WaitFor([&]() -> HWND {
    HWND box = app.WaitForMessageBox();
    return box && box != picker && IsMessageBox(box) ? box : nullptr;
  });
  ASSERT_TRUE(refusal) << app.Describe();
  EXPECT_NE(TextOf(GetDlgItem(refusal, 0xFFFF)).find("请选择一次测试的日志目录"), std::string::npos)
      << TextOf(GetDlgItem(refusal, 0xFFFF));
  ASSERT_TRUE(app.Answer(refusal, IDOK));
  const HWND again = WaitFor([&]() -> HWND {
    HWND box = app.WaitForMessageBox();
    return box && box != refusal && !IsMessageBox(box) ? box : nullptr;
  });
  ASSERT_TRUE(again) << "the folder dialog did not come again; " << app.Describe();
  ASSERT_TRUE(app.Answer(again, IDCANCEL));
  Ask(app.main(), WM_NULL);
  EXPECT_TRUE(dir.List("log").empty());
  EXPECT_EQ(app.Close(), 0u);
}

TEST(ReportMenu, WritesTheLastSessionsReportAndOpensIt) {
  ProgramDir dir;
  ASSERT_TRUE(dir.ready());
  ASSERT_TRUE(dir.Write("ini.ini", LoggedSessionIni("127.0.0.1")));
  const HtmlOpener opener(dir, QV_FAKE_BROWSER_EXE);
  ASSERT_TRUE(opener.ok());
  QuorvaneApp app(dir);
  ASSERT_TRUE(app.main());
  ASSERT_TRUE(StartUntilReplies(app));
  app.Click(kIdBtnStop);
  ASSERT_TRUE(WaitFor([&] { return app.Enabled(kIdBtnStart); }, kCloseLimitMs));
  const auto sessions = dir.List("log");
  ASSERT_EQ(sessions.size(), 1u);

  PostMessageA(app.main(), WM_SYSCOMMAND, kReportSystemCommand, 0);
  // A loaded machine with a session running may take a while to show the question.
  const HWND box = app.WaitForMessageBox(kCloseLimitMs);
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
  // A loaded machine with a session running may take a while to show the question.
  const HWND box = app.WaitForMessageBox(kCloseLimitMs);
  ASSERT_TRUE(box) << "the newest session of log\\ is offered; " << app.Describe();
  EXPECT_TRUE(app.Answer(box, IDCANCEL));
  Ask(app.main(), WM_NULL);
  EXPECT_EQ(dir.List("log"), std::vector<std::string>{"20200913000000"});
  EXPECT_EQ(app.Close(), 0u);
}

}  // namespace
}  // namespace qv::gui
