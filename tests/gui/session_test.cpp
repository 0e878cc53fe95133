// Test sessions against loopback only (both addresses 127.0.0.1): what the window shows while
// one runs and after its stop, the files it leaves, a refused start, and closing the program
// during a session.
#include <algorithm>
#include <cstdlib>

#include "gui_test.h"
#include "harness/expected_texts.h"
#include "harness/screen_check.h"
#include "harness/tray.h"

namespace qv::gui {
namespace {

constexpr int kSessionLimitMs = 30000;
const std::string kStartLine = "开始进行测试...";
const std::string kStopLine = "停止网络测试。";
const std::vector<std::pair<std::string, std::string>> kLoopback = {{"gway_ip", "127.0.0.1"},
                                                                    {"outer_ip", "127.0.0.1"}};

std::vector<std::pair<std::string, std::string>> With(
    std::vector<std::pair<std::string, std::string>> keys,
    const std::vector<std::pair<std::string, std::string>>& more) {
  keys.insert(keys.end(), more.begin(), more.end());
  return keys;
}

// What a panel and its log box show.
struct Panel {
  BucketCounts counts{};
  std::string analysis, caption;
  std::vector<std::string> log;

  int total() const {
    int sum = 0;
    for (int c : counts) sum += c;
    return sum;
  }
};

Panel Read(const QuorvaneApp& app, int target) {
  Panel panel;
  for (int box = 0; box < 8; ++box)
    panel.counts[box] = std::atoi(app.Text(PanelId(target, kOffCount0 + box)).c_str());
  panel.analysis = app.Text(PanelId(target, kOffAnalysis));
  panel.caption = app.Text(PanelId(target, kOffGroup));
  panel.log = app.LogLines(target);
  return panel;
}

int BucketOf(int latency) {
  const int marks[] = {80, 160, 240, 400, 640, 999};
  if (latency < 0) return 7;
  for (int i = 0; i < 6; ++i)
    if (latency <= marks[i]) return i;
  return 6;
}

std::string Joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const auto& line : lines) text += line + "\r\n";
  return text;
}

// Selects lines [first, last] of a log box and copies them with its context menu's first
// item ("复制"); gives the clipboard's text.
std::string CopyLogLines(const QuorvaneApp& app, int target, int first, int last) {
  HWND box = app.Control(PanelId(target, kOffLog));
  Ask(box, LB_SETSEL, FALSE, -1);
  Ask(box, LB_SELITEMRANGE, TRUE, MAKELPARAM(first, last));
  if (WaitFor([] { return OpenClipboard(nullptr); })) {
    EmptyClipboard();
    CloseClipboard();
  }
  PostMessageA(box, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(box), MAKELPARAM(-1, -1));
  if (!ChooseFromPopupMenu(app.processId(), 0)) return "<no menu>";
  std::string text = "<empty clipboard>";
  WaitFor([&] {
    if (!IsClipboardFormatAvailable(CF_TEXT) || !OpenClipboard(nullptr)) return false;
    if (HANDLE data = GetClipboardData(CF_TEXT)) {
      text = static_cast<const char*>(GlobalLock(data));
      GlobalUnlock(data);
    }
    CloseClipboard();
    return true;
  });
  return text;
}

bool BothTargetsProbed(const QuorvaneApp& app, int probes) {
  return Read(app, kGateway).total() >= probes && Read(app, kOuter).total() >= probes;
}

// Everything a stopped panel must agree on: its log lines, counts, analysis and caption.
void ExpectConsistentStoppedPanel(const Panel& panel, int target) {
  SCOPED_TRACE(target == kGateway ? "gateway panel" : "outer panel");
  ASSERT_GE(panel.log.size(), 2u);
  EXPECT_EQ(panel.log.front(), kStartLine);
  EXPECT_EQ(panel.log.back(), kStopLine);
  std::vector<int> latencies;
  BucketCounts fromLines{};
  for (size_t i = 1; i + 1 < panel.log.size(); ++i) {
    const int latency = ProbeLineLatency(panel.log[i]);
    EXPECT_GE(latency, 0) << "line " << i << ": " << panel.log[i];  // loopback answers
    latencies.push_back(latency);
    ++fromLines[BucketOf(latency)];
  }
  EXPECT_EQ(panel.counts, fromLines);
  EXPECT_EQ(panel.analysis, Summary(panel.counts));
  EXPECT_EQ(panel.caption, AverageCaption(target, latencies));
}

TEST(Session, LoopbackSessionShowsAndWritesItsResults) {
  ProgramDir dir;
  ASSERT_TRUE(dir.ready());
  ASSERT_TRUE(dir.Write(
      "ini.ini",
      IniText(With(kLoopback, {{"log", "1"}, {"gway_pi_start", "1"}, {"gway_ou_start", "1"}}))));
  QuorvaneApp app(dir);
  ASSERT_TRUE(app.main());
  const size_t traysBefore = TrayIcons().size();
  app.Click(kIdBtnStart);
  ASSERT_TRUE(WaitFor([&] { return app.Enabled(kIdBtnStop); })) << app.Describe();

  // Running: the address, size and log controls and every record box are locked (logging
  // is on); the stop and floating window buttons are usable; the icon is shown.
  for (int id : {kIdBtnStart, kIdComboGateway, kIdComboOuter, kIdEditGatewaySize, kIdEditOuterSize,
                 kIdCheckLog, kIdCheckWgPing, kIdCheckWgTimeout, kIdCheckWwPing, kIdCheckWwTimeout,
                 kIdBtnWgPing, kIdBtnWgTimeout, kIdBtnWwPing, kIdBtnWwTimeout, kIdEditWg500,
                 kIdComboWgPing, kIdComboWgTimeout})
    EXPECT_FALSE(app.Enabled(id)) << id;
  for (int id : {kIdBtnStop, kIdBtnWindow, kIdEditWw500, kIdComboWwPing, kIdComboWwTimeout})
    EXPECT_TRUE(app.Enabled(id)) << id;
  EXPECT_TRUE(WaitFor([&] { return TrayIcons().size() == traysBefore + 1; }));

  ASSERT_TRUE(WaitFor([&] { return BothTargetsProbed(app, 3); }, kSessionLimitMs))
      << Read(app, kGateway).total() << " and " << Read(app, kOuter).total() << " probes";
  app.Click(kIdBtnStop);
  ASSERT_TRUE(WaitFor([&] { return app.Enabled(kIdBtnStart); }, kCloseLimitMs));

  // Stopped: the controls are back, the icon is gone, no record list button (no episode).
  for (int id : {kIdBtnStart, kIdComboGateway, kIdComboOuter, kIdEditGatewaySize, kIdEditOuterSize,
                 kIdCheckLog, kIdCheckWgPing, kIdCheckWgTimeout, kIdCheckWwPing, kIdCheckWwTimeout})
    EXPECT_TRUE(app.Enabled(id)) << id;
  for (int id :
       {kIdBtnStop, kIdBtnWindow, kIdBtnWgPing, kIdBtnWgTimeout, kIdBtnWwPing, kIdBtnWwTimeout})
    EXPECT_FALSE(app.Enabled(id)) << id;
  EXPECT_TRUE(WaitFor([&] { return TrayIcons().size() == traysBefore; }));

  const Panel panels[] = {Read(app, kGateway), Read(app, kOuter)};
  for (int target : {kGateway, kOuter}) {
    ExpectConsistentStoppedPanel(panels[target], target);
    EXPECT_GE(panels[target].total(), 3);
  }
  // The user can select lines and copy them.
  const auto& log = panels[kOuter].log;
  EXPECT_EQ(CopyLogLines(app, kOuter, 1, 2), log[1] + "\r\n" + log[2]);

  // Files: one session directory named by its start time, the gateway's four files (both
  // record boxes on), the outer target's result and flow files and the route watch's file.
  const auto sessions = dir.List("log");
  ASSERT_EQ(sessions.size(), 1u);
  EXPECT_EQ(sessions[0].size(), 14u);
  EXPECT_TRUE(std::all_of(sessions[0].begin(), sessions[0].end(), ::isdigit)) << sessions[0];
  const std::string session = "log\\" + sessions[0] + "\\";
  EXPECT_EQ(dir.List(session + "IP"),
            (std::vector<std::string>{"0.测试结果.txt", "1.流水记录.txt", "2.大ping值记录.txt",
                                      "3.超时丢包记录.txt"}));
  EXPECT_EQ(dir.List(session + "外网"),
            (std::vector<std::string>{"0.测试结果.txt", "1.流水记录.txt", "4.路由记录.txt"}));
  const char* folders[] = {"IP\\", "外网\\"};
  for (int target : {kGateway, kOuter}) {
    SCOPED_TRACE(folders[target]);
    const std::string folder = session + folders[target];
    const Panel& panel = panels[target];
    // The flow file holds the log box's lines, the result file the last report and summary.
    EXPECT_EQ(dir.Read(folder + "1.流水记录.txt").value_or("<none>"), Joined(panel.log));
    EXPECT_EQ(dir.Read(folder + "0.测试结果.txt").value_or("<none>"),
              BucketReport(panel.counts) + "\r\n\r\n\r\n" + Summary(panel.counts));
  }
  EXPECT_EQ(dir.Read(session + "IP\\2.大ping值记录.txt").value_or("<none>"), "IP高ping值列表\r\n");
  EXPECT_EQ(dir.Read(session + "IP\\3.超时丢包记录.txt").value_or("<none>"), "IP超时/丢包列表\r\n");
  EXPECT_EQ(app.Close(), 0u);
}

// After a session, a start with a blank gateway address is refused with a message and
// changes nothing: the last session's results stay and the controls stay usable.
TEST(Session, RefusedStartChangesNothing) {
  ProgramDir dir;
  ASSERT_TRUE(dir.ready());
  ASSERT_TRUE(dir.Write("ini.ini", IniText(kLoopback)));
  QuorvaneApp app(dir);
  ASSERT_TRUE(app.main());
  app.Click(kIdBtnStart);
  ASSERT_TRUE(WaitFor([&] { return BothTargetsProbed(app, 1); }, kSessionLimitMs));
  app.Click(kIdBtnStop);
  ASSERT_TRUE(WaitFor([&] { return app.Enabled(kIdBtnStart); }, kCloseLimitMs));
  const Panel before[] = {Read(app, kGateway), Read(app, kOuter)};

  app.Type(kIdComboGateway, " 　 ");  // blanks only: spaces and an ideographic space
  const std::string iniBefore = dir.Read("ini.ini").value_or("");
  const size_t traysBefore = TrayIcons().size();
  app.ClickLater(kIdBtnStart);
  HWND box = app.WaitForMessageBox();
  ASSERT_TRUE(box) << app.Describe();
  EXPECT_EQ(TextOf(box), "温馨提示：");
  EXPECT_EQ(TextOf(GetDlgItem(box, 0xFFFF)), "局域网网关不能为空！");
  EXPECT_TRUE(app.Answer(box, IDOK));

  for (int target : {kGateway, kOuter}) {
    const Panel after = Read(app, target);
    EXPECT_EQ(after.counts, before[target].counts);
    EXPECT_EQ(after.analysis, before[target].analysis);
    EXPECT_EQ(after.caption, before[target].caption);
    EXPECT_EQ(after.log, before[target].log);
  }
  for (int id : {kIdBtnStart, kIdComboGateway, kIdComboOuter, kIdEditGatewaySize, kIdEditOuterSize,
                 kIdCheckLog, kIdCheckWgPing, kIdCheckWgTimeout, kIdCheckWwPing, kIdCheckWwTimeout})
    EXPECT_TRUE(app.Enabled(id)) << id;
  EXPECT_FALSE(app.Enabled(kIdBtnStop));
  EXPECT_FALSE(app.Enabled(kIdBtnWindow));
  EXPECT_EQ(TrayIcons().size(), traysBefore);
  EXPECT_EQ(dir.Read("ini.ini").value_or(""), iniBefore);
  EXPECT_FALSE(dir.Exists("log"));

  // A real start then clears the last session's results.
  app.Type(kIdComboGateway, "127.0.0.1");
  app.Click(kIdBtnStart);
  ASSERT_TRUE(WaitFor([&] { return app.Enabled(kIdBtnStop); }));
  for (int target : {kGateway, kOuter}) {
    const auto lines = app.LogLines(target);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front(), kStartLine);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), kStopLine), 0);
    EXPECT_LE(lines.size(), before[target].log.size());
  }
  EXPECT_EQ(app.Close(), 0u);
}

// A gateway address with a line break in it (here set on the box, as a paste tool does) is
// not stored, and its probes fail at once without a lookup or a packet; the outer target,
// on loopback, answers as usual.
TEST(Session, AnAddressWithALineBreakIsProbedAsUnresolvable) {
  ProgramDir dir;
  ASSERT_TRUE(dir.ready());
  ASSERT_TRUE(dir.Write("ini.ini", IniText(kLoopback)));
  QuorvaneApp app(dir);
  ASSERT_TRUE(app.main());
  const std::string iniBefore = dir.Read("ini.ini").value_or("");
  const std::wstring pasted = Widen("127.0.0.1\r\nlog=1");
  DWORD_PTR ignored = 0;
  SendMessageTimeoutW(ComboEdit(app.Control(kIdComboGateway)), WM_SETTEXT, 0,
                      reinterpret_cast<LPARAM>(pasted.c_str()), SMTO_NORMAL, kAnswerLimitMs,
                      &ignored);
  ASSERT_EQ(app.Text(kIdComboGateway), "127.0.0.1\r\nlog=1");
  app.Click(kIdBtnStart);
  ASSERT_TRUE(WaitFor([&] { return app.Enabled(kIdBtnStop); })) << app.Describe();
  ASSERT_TRUE(WaitFor([&] { return BothTargetsProbed(app, 3); }, kSessionLimitMs))
      << Read(app, kGateway).total() << " and " << Read(app, kOuter).total() << " probes";
  app.Click(kIdBtnStop);
  ASSERT_TRUE(WaitFor([&] { return app.Enabled(kIdBtnStart); }, kCloseLimitMs));
  const Panel gateway = Read(app, kGateway);
  ASSERT_GE(gateway.log.size(), 5u);
  for (size_t i = 1; i + 1 < gateway.log.size(); ++i) {
    EXPECT_EQ(ProbeLineLatency(gateway.log[i]), -1) << gateway.log[i];
  }
  EXPECT_EQ(gateway.counts[7], gateway.total());  // every probe a failure
  ExpectConsistentStoppedPanel(Read(app, kOuter), kOuter);
  EXPECT_TRUE(ShowsOnScreen(app.main(), "stopped"));
  EXPECT_EQ(dir.Read("ini.ini").value_or(""), iniBefore);
  EXPECT_EQ(app.Close(), 0u);
}

// Closing the program during a session, by its close button or by "[退出]" of the icon's
// menu, stops the session first: both flow files end with the stop line.
TEST(Session, ClosingDuringASessionWritesTheStopLines) {
  enum class Way { CloseButton, TrayExit };
  for (Way way : {Way::CloseButton, Way::TrayExit}) {
    SCOPED_TRACE(way == Way::CloseButton ? "close button" : "[退出]");
    ProgramDir dir;
    ASSERT_TRUE(dir.ready());
    ASSERT_TRUE(dir.Write("ini.ini", IniText(With(kLoopback, {{"log", "1"}}))));
    QuorvaneApp app(dir);
    ASSERT_TRUE(app.main());
    app.Click(kIdBtnStart);
    ASSERT_TRUE(WaitFor([&] { return BothTargetsProbed(app, 1); }, kSessionLimitMs));
    if (way == Way::CloseButton) {
      PostMessageA(app.main(), WM_SYSCOMMAND, SC_CLOSE, 0);
    } else {
      const auto icons = TrayIcons();
      ASSERT_EQ(icons.size(), 1u);
      RightClickTrayIcon(icons[0]);
      ASSERT_TRUE(ChooseFromPopupMenu(app.processId(), 1));
    }
    ASSERT_EQ(WaitForSingleObject(app.process(), kCloseLimitMs), WAIT_OBJECT_0);
    DWORD code = STILL_ACTIVE;
    GetExitCodeProcess(app.process(), &code);
    EXPECT_EQ(code, 0u);

    const auto sessions = dir.List("log");
    ASSERT_EQ(sessions.size(), 1u);
    for (const char* folder : {"IP", "外网"}) {
      SCOPED_TRACE(folder);
      const auto lines = SplitLines(
          dir.Read("log\\" + sessions[0] + "\\" + folder + "\\1.流水记录.txt").value_or(""));
      ASSERT_GE(lines.size(), 3u);
      EXPECT_EQ(lines.front(), kStartLine);
      EXPECT_EQ(lines.back(), kStopLine);
      for (size_t i = 1; i + 1 < lines.size(); ++i) EXPECT_GE(ProbeLineLatency(lines[i]), 0);
    }
    EXPECT_TRUE(WaitFor([] { return TrayIcons().empty(); }));
  }
}

}  // namespace
}  // namespace qv::gui
