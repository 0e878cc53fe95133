// The route trace window of the real program while a trace runs for seconds: the scripted
// responder drops every echo request, so from hop 2 on each hop waits its full 2400 ms, and the
// responder's log shows each request the trace sends. Closing the window mid-trace and
// btn_tracert during a trace.
#include "app/window_contract.h"
#include "gui_test.h"
#include "harness/tool_windows.h"
#include "lab_app.h"
#include "lab_control.h"

namespace qv::gui {
namespace {

constexpr int kTraceLimitMs = 30000;
// Longer than a hop's wait (2400 ms) and the pause after it: a trace still running would
// send a request and write a line within it.
constexpr int kQuietMs = 6000;
const std::string kHop1Start = "Hop:  1   IP:198.18.0.1        Time:";

std::vector<std::pair<std::string, std::string>> OuterIs(const std::string& address) {
  return {{"gway_ip", lab::Env("QV_LAB_GATEWAY")}, {"outer_ip", address}};
}

// btn_tracert, then the trace window once its trace has written hop 1 and sent hop 2's
// request to the responder.
TraceView StartDroppedTrace(const QuorvaneApp& app) {
  const int before = lab::ResponderRequests();
  app.ClickLater(kIdBtnTracert);
  TraceView trace{WaitFor([&]() -> HWND {
    const auto windows = TraceWindows(app);
    return windows.size() == 1 ? windows.front() : nullptr;
  })};
  if (!trace.window) return trace;
  EXPECT_TRUE(WaitFor([&] { return lab::ResponderRequests() > before; }, kTraceLimitMs));
  EXPECT_TRUE(WaitFor([&] { return !trace.Lines().empty(); }, kTraceLimitMs));
  return trace;
}

void ExpectNotice(const QuorvaneApp& app, const std::string& text) {
  HWND box = app.WaitForMessageBox(kTraceLimitMs);
  ASSERT_TRUE(box) << "no notice \"" << text << "\"\n" << app.Describe();
  EXPECT_EQ(TextOf(GetDlgItem(box, 0xFFFF)), text);
  EXPECT_TRUE(app.Answer(box, IDOK));
}

TEST(TraceWindowLab, ClosingMidTraceEndsItWithoutALineOrNotice) {
  ASSERT_TRUE(lab::Responder("drop"));
  ProgramDir dir;
  ASSERT_TRUE(dir.Write("ini.ini", IniText(OuterIs(lab::Env("QV_LAB_RSP_ADDR")))));
  QuorvaneApp app(dir);
  ASSERT_TRUE(app.main());
  const TraceView trace = StartDroppedTrace(app);
  ASSERT_TRUE(trace.window) << app.Describe();
  const auto linesBefore = trace.Lines();
  ASSERT_FALSE(linesBefore.empty());
  EXPECT_EQ(linesBefore[0].substr(0, kHop1Start.size()), kHop1Start);
  EXPECT_FALSE(trace.Enabled(kIdTraceBtnStart)) << "the trace runs";

  PostMessageW(trace.window, WM_CLOSE, 0, 0);
  ASSERT_TRUE(WaitFor([&] { return !IsWindow(trace.window); }));
  // A request sent around the close reaches the responder's log late on a loaded machine:
  // the count is taken after one quiet time, and a trace that went on probing would send
  // another request within the next.
  EXPECT_EQ(app.WaitForMessageBox(kQuietMs), nullptr) << "a notice: " << app.Describe();
  const int requests = lab::ResponderRequests();
  EXPECT_EQ(app.WaitForMessageBox(kQuietMs), nullptr) << "a notice: " << app.Describe();
  EXPECT_EQ(lab::ResponderRequests(), requests) << "the trace went on probing";
  EXPECT_TRUE(app.running());
  EXPECT_TRUE(TraceWindows(app).empty());
  EXPECT_TRUE(app.Enabled(kIdBtnStart)) << "the main window answers";

  // Reopened, the window shows only its own new trace: the router at hop 1, then the end.
  app.Type(kIdComboOuter, lab::Env("QV_LAB_GATEWAY"));
  app.ClickLater(kIdBtnTracert);
  ExpectNotice(app, "追踪完成！");
  const auto windows = TraceWindows(app);
  ASSERT_EQ(windows.size(), 1u);
  const TraceView again{windows.front()};
  const auto lines = again.Lines();
  ASSERT_EQ(lines.size(), 1u) << lines.back();
  EXPECT_EQ(lines[0].substr(0, kHop1Start.size()), kHop1Start);
  EXPECT_EQ(again.Text(kIdTraceEditIp), lab::Env("QV_LAB_GATEWAY"));
  EXPECT_EQ(lab::ResponderRequests(), requests);
  ExpectClosed(app);
}

TEST(TraceWindowLab, BtnTracertDuringATraceOnlyActivatesTheWindow) {
  ASSERT_TRUE(lab::Responder("drop"));
  ProgramDir dir;
  const std::string responder = lab::Env("QV_LAB_RSP_ADDR");
  ASSERT_TRUE(dir.Write("ini.ini", IniText(OuterIs(responder))));
  QuorvaneApp app(dir);
  ASSERT_TRUE(app.main());
  const TraceView trace = StartDroppedTrace(app);
  ASSERT_TRUE(trace.window) << app.Describe();
  // Another address in the outer box: a restart would trace it.
  app.Type(kIdComboOuter, lab::Env("QV_LAB_GATEWAY"));

  for (const bool minimised : {true, false}) {
    SCOPED_TRACE(minimised ? "minimised" : "behind the main window");
    if (minimised) {
      ShowWindowAsync(trace.window, SW_MINIMIZE);
      ASSERT_TRUE(WaitFor([&] { return IsIconic(trace.window) != FALSE; }));
    } else {
      SetForegroundWindow(app.main());
      ASSERT_TRUE(WaitFor([&] { return GetForegroundWindow() == app.main(); }));
    }
    const auto linesBefore = trace.Lines();
    app.Click(kIdBtnTracert);
    EXPECT_TRUE(WaitFor([&] { return IsIconic(trace.window) == FALSE; }));
    EXPECT_TRUE(WaitFor([&] { return GetForegroundWindow() == trace.window; }));
    EXPECT_EQ(TraceWindows(app), std::vector<HWND>{trace.window});
    EXPECT_EQ(trace.Text(kIdTraceEditHost), responder);
    EXPECT_EQ(trace.Text(kIdTraceEditIp), responder);
    EXPECT_FALSE(trace.Enabled(kIdTraceBtnStart)) << "the trace still runs";
    const auto lines = trace.Lines();
    ASSERT_GE(lines.size(), linesBefore.size());
    EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + linesBefore.size()),
              linesBefore)
        << "the list was cleared";
  }
  EXPECT_EQ(app.WaitForMessageBox(500), nullptr) << app.Describe();
  ExpectClosed(app);
}

}  // namespace
}  // namespace qv::gui
