// The bandwidth test through the main window's 测速 button, with the fake speed test program
// (tests/support/fake_speedtest.cpp) copied in as speedtest.exe: never a real speed test. The
// fake takes its script from QV_FAKE_* variables, which the program and its batch file pass
// on to it.
#include <string>
#include <utility>
#include <vector>

#include "app/window_contract.h"
#include "gui_test.h"
#include "harness/screen_check.h"

namespace qv::gui {
namespace {

constexpr char kQuestion[] =
    "带宽测试使用的是 Speedtest-Cli [ Ookla ] 工具，是否继续？\r\n"
    "\r\n"
    "注意：当您第一次使用speedtest时，您需要初始化！\r\n"
    "\r\n"
    "【是】：开始进行带宽测试\r\n"
    "\r\n"
    "【否】：初始化，等待出现冒号后输入：YES 再按 [ 回车 ] 键即可将此窗口关闭\r\n"
    "\r\n"
    "[取消]：不进行任何操作";
constexpr char kTitle[] = "温馨提示：";
constexpr char kIdle[] = "测速";
constexpr char kBatch[] =
    "@echo off\r\ncls\r\ncd /d %~dp0\r\nspeedtest.exe > .\\speedtest.txt\r\ndel %0";

// What the program prints for a result: pieces 4 to 8 hold the figures.
constexpr char kExampleOutput[] =
    "\r\n"
    "   Speedtest by Ookla\r\n"
    "\r\n"
    "     Server: Example Net (id 7)\r\n"
    "        ISP: Example ISP\r\n"
    "    Latency:    12.34 ms   (0.50 ms jitter)\r\n"
    "   Download:    94.12 Mbps (data used: 100.0 MB)\r\n"
    "     Upload:    40.55 Mbps (data used: 50.0 MB)\r\n"
    "Packet Loss:     0.0%\r\n";

// Long enough for the caption's whole cycle of four steps and its return to no dots.
constexpr char kTestSleepMs[] = "7000";
constexpr int kTestLimitMs = 90000;

std::string FakeProgramPath() {
  std::string path = QV_FAKE_SPEEDTEST_EXE;
  if (!path.empty() && path[0] == '/') path = "Z:" + path;  // Unix paths are drive Z: in Wine
  for (char& c : path)
    if (c == '/') c = '\\';
  return path;
}

// QV_FAKE_* variables for the programs this test starts; removed again at the end.
class FakeScript {
 public:
  explicit FakeScript(std::vector<std::pair<std::string, std::string>> variables)
      : variables_(std::move(variables)) {
    for (const auto& [name, value] : variables_)
      SetEnvironmentVariableA(name.c_str(), value.c_str());
  }
  ~FakeScript() {
    for (const auto& entry : variables_) SetEnvironmentVariableA(entry.first.c_str(), nullptr);
  }
  FakeScript(const FakeScript&) = delete;
  FakeScript& operator=(const FakeScript&) = delete;

 private:
  std::vector<std::pair<std::string, std::string>> variables_;
};

bool InstallFake(const ProgramDir& dir) {
  return CopyFileA(FakeProgramPath().c_str(), dir.Join("speedtest.exe").c_str(), FALSE) != FALSE;
}

// Wine's message box takes MB_TOPMOST without acting on it (measured: the box's extended style
// lacks WS_EX_TOPMOST, as with no flag; only MB_SYSTEMMODAL sets it), so the flag is visible
// on Windows only.
bool UnderWine() {
  HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  return ntdll && GetProcAddress(ntdll, "wine_get_version");
}

bool TopMostUnlessWine(HWND window) {
  return UnderWine() || (GetWindowLongW(window, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0;
}

// Clicks 测速 and gives the question box, checked for its text, title, buttons and flag.
HWND AskQuestion(const QuorvaneApp& app) {
  app.ClickLater(kIdBtnSpeedtest);
  HWND box = app.WaitForMessageBox();
  if (!box) {
    ADD_FAILURE() << "no question box; windows:\n" << app.Describe();
    return nullptr;
  }
  EXPECT_EQ(TextOf(box), kTitle);
  EXPECT_EQ(TextOf(GetDlgItem(box, 0xFFFF)), kQuestion);
  EXPECT_TRUE(TopMostUnlessWine(box));
  for (int button : {IDYES, IDNO, IDCANCEL}) EXPECT_TRUE(GetDlgItem(box, button)) << button;
  EXPECT_FALSE(GetDlgItem(box, IDOK));
  return box;
}

// The notice box that follows, checked for its title, text and flag, and answered.
void ExpectNotice(const QuorvaneApp& app, const std::string& text) {
  HWND box = app.WaitForMessageBox(kTestLimitMs);
  ASSERT_TRUE(box) << "no notice; windows:\n" << app.Describe();
  EXPECT_EQ(TextOf(box), kTitle);
  EXPECT_EQ(TextOf(GetDlgItem(box, 0xFFFF)), text);
  EXPECT_TRUE(TopMostUnlessWine(box));
  EXPECT_TRUE(app.Answer(box, IDOK));
}

void ExpectIdleAndNoFiles(const QuorvaneApp& app, const ProgramDir& dir) {
  EXPECT_TRUE(app.Enabled(kIdBtnSpeedtest));
  EXPECT_EQ(app.Text(kIdBtnSpeedtest), kIdle);
  EXPECT_FALSE(dir.Exists("speedtest.txt"));
  EXPECT_FALSE(dir.Exists("speedtest.txt.bat"));
}

HWND ResultWindow(const QuorvaneApp& app) {
  auto windows = TopLevelWindows(app.processId(), Narrow(kSpeedResultWindowClass).c_str());
  return windows.empty() ? nullptr : windows.front();
}

TEST(SpeedTest, CancelOrClosingTheQuestionDoesNothing) {
  ProgramDir dir;
  ASSERT_TRUE(dir.ready());
  QuorvaneApp app(dir);  // no speedtest.exe: Cancel must not even look for it
  ASSERT_TRUE(app.main());
  for (bool closeBox : {false, true}) {
    HWND box = AskQuestion(app);
    ASSERT_TRUE(box);
    if (closeBox) {
      PostMessageA(box, WM_CLOSE, 0, 0);
      EXPECT_TRUE(WaitFor([&] { return !IsWindow(box); }));
    } else {
      EXPECT_TRUE(app.Answer(box, IDCANCEL));
    }
    // The main window answers, so the handler has ended, and it opened nothing.
    EXPECT_EQ(app.Text(kIdBtnSpeedtest), kIdle) << closeBox;
    EXPECT_EQ(app.WaitForMessageBox(1000), nullptr) << closeBox << app.Describe();
    ExpectIdleAndNoFiles(app, dir);
  }
}

TEST(SpeedTest, MissingProgramIsNoticedForYesAndNo) {
  ProgramDir dir;
  ASSERT_TRUE(dir.ready());
  QuorvaneApp app(dir);
  ASSERT_TRUE(app.main());
  for (int answer : {IDYES, IDNO}) {
    HWND box = AskQuestion(app);
    ASSERT_TRUE(box);
    EXPECT_TRUE(app.Answer(box, answer));
    ExpectNotice(app, "依赖文件speedtest.exe不存在！");
    EXPECT_EQ(ResultWindow(app), nullptr);
    ExpectIdleAndNoFiles(app, dir);
  }
}

TEST(SpeedTest, NoStartsTheProgramWithoutWaitingForIt) {
  ProgramDir dir;
  ASSERT_TRUE(dir.ready());
  ASSERT_TRUE(InstallFake(dir));
  // The fake marks its start and then stays a while, so that it still runs when the
  // program has already returned to the user.
  FakeScript script({{"QV_FAKE_MARK", dir.Join("started.txt")}, {"QV_FAKE_SLEEP_MS", "60000"}});
  QuorvaneApp app(dir);
  ASSERT_TRUE(app.main());
  HWND box = AskQuestion(app);
  ASSERT_TRUE(box);
  EXPECT_TRUE(app.Answer(box, IDNO));

  std::string pid;
  WaitFor([&] { return !(pid = dir.Read("started.txt").value_or("")).empty(); });
  ASSERT_FALSE(pid.empty()) << "the program was not started";
  HANDLE fake = OpenProcess(SYNCHRONIZE | PROCESS_TERMINATE, FALSE, std::stoul(pid));
  ASSERT_TRUE(fake) << "no process " << pid;
  // The main window answers while the started program still runs: nobody waits for it.
  EXPECT_EQ(app.Text(kIdBtnSpeedtest), kIdle);
  EXPECT_EQ(WaitForSingleObject(fake, 0), static_cast<DWORD>(WAIT_TIMEOUT));
  EXPECT_EQ(app.WaitForMessageBox(1000), nullptr) << app.Describe();
  ExpectIdleAndNoFiles(app, dir);
  TerminateProcess(fake, 0);  // the fake this test started
  WaitForSingleObject(fake, kCloseLimitMs);
  CloseHandle(fake);
}

// What a user sees from the answer Yes until the result window (or a box) opens.
struct TestRunSeen {
  std::vector<std::string> captions;  // from the first busy one, each step once
  bool disabledWhileBusy = false;
  bool batchAsWritten = false;  // the batch file seen with its exact bytes
  bool mainAlwaysAnswered = true;
  bool boxOpened = false;  // a message box instead of the result window
};

// Watches the button while the test runs. Once, it clicks the disabled button the way Wine
// lets a program do (BM_CLICK runs the handler), which must not start a second test.
TestRunSeen WatchTestRun(const QuorvaneApp& app, const ProgramDir& dir) {
  TestRunSeen seen;
  bool clicked = false;
  WaitFor(
      [&] {
        if (ResultWindow(app)) return true;
        if (app.WaitForMessageBox(0)) return seen.boxOpened = true;
        const std::string caption = app.Text(kIdBtnSpeedtest);
        // Before the first busy caption the handler may still be on its way to it.
        if (seen.captions.empty() ? caption != kIdle : seen.captions.back() != caption) {
          seen.captions.push_back(caption);
        }
        if (caption != kIdle && !app.Enabled(kIdBtnSpeedtest)) {
          seen.disabledWhileBusy = true;
          if (!clicked) clicked = PostMessageA(app.Control(kIdBtnSpeedtest), BM_CLICK, 0, 0);
        }
        if (Ask(app.main(), WM_NULL) != 0) seen.mainAlwaysAnswered = false;
        if (dir.Read("speedtest.txt.bat") == std::string(kBatch)) seen.batchAsWritten = true;
        return false;
      },
      kTestLimitMs);
  return seen;
}

TEST(SpeedTest, YesRunsTheTestAndShowsTheFigures) {
  ProgramDir dir;
  ASSERT_TRUE(dir.ready());
  ASSERT_TRUE(InstallFake(dir));
  ASSERT_TRUE(dir.Write("output.txt", kExampleOutput));
  FakeScript script(
      {{"QV_FAKE_OUTPUT", dir.Join("output.txt")}, {"QV_FAKE_SLEEP_MS", kTestSleepMs}});
  QuorvaneApp app(dir);
  ASSERT_TRUE(app.main());
  HWND box = AskQuestion(app);
  ASSERT_TRUE(box);
  EXPECT_TRUE(ShowsOnScreen(box, "question"));
  EXPECT_TRUE(app.Answer(box, IDYES));

  const TestRunSeen seen = WatchTestRun(app, dir);
  ASSERT_FALSE(seen.boxOpened) << app.Describe();
  const std::vector<std::string>& steps = seen.captions;
  ASSERT_GE(steps.size(), 5u) << testing::PrintToString(steps);
  const std::vector<std::string> cycle(steps.begin(), steps.begin() + 5);
  EXPECT_EQ(cycle, (std::vector<std::string>{"正在测速", "正在测速.", "正在测速..", "正在测速...",
                                             "正在测速"}));
  EXPECT_TRUE(seen.disabledWhileBusy);
  EXPECT_TRUE(seen.mainAlwaysAnswered);
  EXPECT_TRUE(seen.batchAsWritten) << "the batch file was never seen with its 68 bytes";

  HWND result = WaitFor([&] { return ResultWindow(app); }, kTestLimitMs);
  ASSERT_TRUE(result) << app.Describe();
  EXPECT_EQ(TextOf(result), "Speedtest Result");
  EXPECT_EQ(GetWindow(result, GW_OWNER), app.main());
  EXPECT_FALSE(IsWindowEnabled(app.main())) << "the result window is modal";
  RECT frame{};
  GetWindowRect(result, &frame);
  HDC screen = GetDC(nullptr);
  const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
  ReleaseDC(nullptr, screen);
  EXPECT_EQ(frame.right - frame.left, MulDiv(kSpeedResultWidth, dpi, 96));
  EXPECT_EQ(frame.bottom - frame.top, MulDiv(kSpeedResultHeight, dpi, 96));
  ExpectIdleAndNoFiles(app, dir);

  const std::pair<int, std::pair<const char*, const char*>> fields[] = {
      {kIdSpeedServer, {"测试节点：", "Example Net (id 7)"}},
      {kIdSpeedProvider, {"ISP服务商：", "Example ISP"}},
      {kIdSpeedLatency, {"ping值：", "12.34ms"}},
      {kIdSpeedDownload, {"下载速度：", "94.12Mbps(≈11.77MB/s)"}},
      {kIdSpeedUpload, {"上传速度：", "40.55Mbps(≈5.07MB/s)"}},
  };
  for (const auto& [id, texts] : fields) {
    EXPECT_EQ(TextOf(GetDlgItem(result, id + kSpeedLabelOffset)), texts.first) << id;
    EXPECT_EQ(TextOf(GetDlgItem(result, id)), texts.second) << id;
  }
  EXPECT_TRUE(ShowsOnScreen(result, "result"));

  PostMessageA(result, WM_CLOSE, 0, 0);
  EXPECT_TRUE(WaitFor([&] { return !IsWindow(result); }));
  EXPECT_TRUE(WaitFor([&] { return IsWindowEnabled(app.main()) != FALSE; }));
  EXPECT_EQ(app.Close(), 0u);
}

TEST(SpeedTest, OutputWithoutResultIsNoticed) {
  ProgramDir dir;
  ASSERT_TRUE(dir.ready());
  ASSERT_TRUE(InstallFake(dir));
  // Seven pieces: one short of a result.
  ASSERT_TRUE(dir.Write("output.txt", "1\r\n2\r\n3\r\n4: a\r\n5: b\r\n6: 1 (\r\n7: 2 Mbps ("));
  FakeScript script({{"QV_FAKE_OUTPUT", dir.Join("output.txt")}});
  QuorvaneApp app(dir);
  ASSERT_TRUE(app.main());
  HWND box = AskQuestion(app);
  ASSERT_TRUE(box);
  EXPECT_TRUE(app.Answer(box, IDYES));
  ExpectNotice(app, "测试结果未能反馈，请重试！");
  EXPECT_EQ(ResultWindow(app), nullptr);
  EXPECT_TRUE(IsWindowEnabled(app.main()));
  ExpectIdleAndNoFiles(app, dir);
}

}  // namespace
}  // namespace qv::gui
