// The route trace window of the real program, tracing loopback only (127.0.0.1 answers at hop
// 1, so a trace gives one line): the stored data size at opening, the copy, the empty list,
// the host that does not resolve (an empty host, which no name service is asked about), the
// resize rule, btn_tracert reusing the open window, and the window as the screen shows it
// (centred, the program's icon, the hop columns lined up). Closing mid-trace and btn_tracert
// during a trace need a trace that lasts: tests/app/trace_window_test.cpp scripts one.
#include "app/window_contract.h"
#include "gui_test.h"
#include "harness/screen_check.h"
#include "harness/tool_windows.h"

namespace qv::gui {
namespace {

using Keys = std::vector<std::pair<std::string, std::string>>;
const Keys kLoopback = {{"gway_ip", "127.0.0.1"}, {"outer_ip", "127.0.0.1"}};
const std::string kLoopbackLineStart = "Hop:  1   IP:127.0.0.1         Time:";

Keys WithSize(const std::string& size) {
  Keys keys = kLoopback;
  keys.emplace_back("tracert", size);
  return keys;
}

// Waits for a message box with this title and text and presses its OK button.
void ExpectBox(const QuorvaneApp& app, const std::string& title, const std::string& text) {
  HWND box = app.WaitForMessageBox();
  ASSERT_TRUE(box) << "no box \"" << text << "\"\n" << app.Describe();
  EXPECT_EQ(TextOf(box), title);
  EXPECT_EQ(TextOf(GetDlgItem(box, 0xFFFF)), text);
  EXPECT_TRUE(app.Answer(box, IDOK));
}

void ExpectNotice(const QuorvaneApp& app, const std::string& text) {
  ExpectBox(app, "温馨提示：", text);
}

// btn_tracert of the main window, then the trace of loopback to its end.
TraceView TraceLoopback(const QuorvaneApp& app) {
  app.ClickLater(kIdBtnTracert);
  ExpectNotice(app, "追踪完成！");
  auto windows = TraceWindows(app);
  return {windows.size() == 1 ? windows.front() : nullptr};
}

std::string ClipboardText(UINT format) {
  std::string text = "<none>";
  if (!WaitFor([] { return OpenClipboard(nullptr); })) return "<busy>";
  if (HANDLE data = GetClipboardData(format)) {
    const void* bytes = GlobalLock(data);
    text = format == CF_UNICODETEXT ? Narrow(static_cast<const wchar_t*>(bytes))
                                    : std::string(static_cast<const char*>(bytes));
    GlobalUnlock(data);
  }
  CloseClipboard();
  return text;
}

TEST(TraceWindowGui, StoredDataSizeIsClampedWhenTheWindowOpens) {
  const std::pair<std::string, std::string> cases[] = {
      {"500", "128"}, {"10", "32"}, {"text", "32"}};
  for (const auto& [stored, shown] : cases) {
    SCOPED_TRACE(stored);
    ProgramDir dir;
    ASSERT_TRUE(dir.Write("ini.ini", IniText(WithSize(stored))));
    QuorvaneApp app(dir);
    const TraceView trace = TraceLoopback(app);
    ASSERT_TRUE(trace.window) << app.Describe();
    EXPECT_EQ(trace.Text(kIdTraceEditSize), shown);
    EXPECT_EQ(IniValue(dir, "tracert"), shown);
    EXPECT_EQ(trace.Text(kIdTraceEditHost), "127.0.0.1");
    EXPECT_EQ(trace.Text(kIdTraceEditIp), "127.0.0.1");
    const auto lines = trace.Lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].substr(0, kLoopbackLineStart.size()), kLoopbackLineStart);
    EXPECT_TRUE(trace.Enabled(kIdTraceBtnStart));
    EXPECT_TRUE(trace.Enabled(kIdTraceBtnCopy));
    EXPECT_TRUE(ShowsOnScreen(trace.window, "size-" + stored));
    EXPECT_EQ(app.Close(), 0u);
  }
}

TEST(TraceWindowGui, CopyThenAnUnresolvableHostThenCopyOfTheEmptyList) {
  ProgramDir dir;
  ASSERT_TRUE(dir.Write("ini.ini", IniText(kLoopback)));
  QuorvaneApp app(dir);
  const TraceView trace = TraceLoopback(app);
  ASSERT_TRUE(trace.window) << app.Describe();
  EXPECT_EQ(trace.Text(kIdTraceEditSize), "32");
  const auto lines = trace.Lines();
  ASSERT_EQ(lines.size(), 1u);

  trace.Click(kIdTraceBtnCopy);
  ExpectNotice(app, "追踪信息已复制！");
  EXPECT_EQ(ClipboardText(CF_TEXT), lines[0]);
  EXPECT_EQ(ClipboardText(CF_UNICODETEXT), lines[0]);

  // An empty host fails the lookup before any name service is asked.
  ClearText(trace.Item(kIdTraceEditHost));
  trace.Click(kIdTraceBtnStart);
  ExpectBox(app, "信息：", "Kein Host gefunden.");
  EXPECT_TRUE(WaitFor([&] { return trace.Enabled(kIdTraceBtnStart); }));
  EXPECT_EQ(app.WaitForMessageBox(1000), nullptr) << "a second box: " << app.Describe();
  EXPECT_TRUE(trace.Lines().empty());
  EXPECT_EQ(trace.Text(kIdTraceEditIp), "");
  EXPECT_TRUE(trace.Enabled(kIdTraceEditSize));

  trace.Click(kIdTraceBtnCopy);
  ExpectNotice(app, "请等待追踪完成！");
  EXPECT_EQ(ClipboardText(CF_TEXT), lines[0]);
  EXPECT_EQ(app.Close(), 0u);
}

TEST(TraceWindowGui, ListFollowsTheWindowHeightAndBtnTracertReusesTheWindow) {
  ProgramDir dir;
  ASSERT_TRUE(dir.Write("ini.ini", IniText(kLoopback)));
  QuorvaneApp app(dir);
  const TraceView trace = TraceLoopback(app);
  ASSERT_TRUE(trace.window) << app.Describe();
  EXPECT_EQ(TextOf(trace.window), "Tracert");
  RECT frame{};
  GetWindowRect(trace.window, &frame);
  EXPECT_EQ(frame.right - frame.left, 385);
  EXPECT_EQ(frame.bottom - frame.top, 439);
  EXPECT_EQ(trace.ListHeight(), 336);

  const std::pair<int, int> cases[] = {{150, 50}, {439, 329}};
  for (const auto& [height, list] : cases) {
    SetWindowPos(trace.window, nullptr, 0, 0, 385, height,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    EXPECT_TRUE(WaitFor([&, list = list] { return trace.ListHeight() == list; }))
        << height << " gave " << trace.ListHeight();
  }

  // The open window is reused and traces again: one window, one line.
  const TraceView again = TraceLoopback(app);
  EXPECT_EQ(again.window, trace.window);
  EXPECT_EQ(TraceWindows(app).size(), 1u);
  EXPECT_EQ(again.Lines().size(), 1u);

  // Closing the main window closes the trace window with it.
  EXPECT_EQ(app.Close(), 0u);
}

// A hop that gave no reply, as the trace writes it: "*" for the address, 超时 for the time.
const std::string kSilentHopLine = "Hop:  2   IP:*                 Time:超时";

// The screen rows of the list's first `count` items.
std::vector<RECT> ItemRows(HWND list, int count) {
  RECT client{};
  GetClientRect(list, &client);
  MapWindowPoints(list, nullptr, reinterpret_cast<POINT*>(&client), 2);
  const LRESULT height = Ask(list, LB_GETITEMHEIGHT);
  std::vector<RECT> rows;
  for (int i = 0; i < count && height > 0; ++i) {
    const int top = client.top + i * int(height);
    rows.push_back({client.left, top, client.right, top + int(height)});
  }
  return rows;
}

TEST(TraceWindowGui, OpensCentredWithTheProgramsIconAndItsHopColumnsLineUp) {
  ProgramDir dir;
  ASSERT_TRUE(dir.Write("ini.ini", IniText(kLoopback)));
  QuorvaneApp app(dir);
  const TraceView trace = TraceLoopback(app);
  ASSERT_TRUE(trace.window) << app.Describe();

  RECT frame{}, work{};
  GetWindowRect(trace.window, &frame);
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  EXPECT_EQ(frame.left, work.left + (work.right - work.left - 385) / 2);
  EXPECT_EQ(frame.top, work.top + (work.bottom - work.top - 439) / 2);
  EXPECT_TRUE(WaitFor([&] { return CaptionShowsProgramIcon(trace.window); }));

  // The loopback hop under a silent one: their time columns start at the same place.
  HWND list = trace.Item(kIdTraceList);
  const std::wstring silent = Widen(kSilentHopLine);
  DWORD_PTR added = 0;
  SendMessageTimeoutW(list, LB_ADDSTRING, 0, LPARAM(silent.c_str()), SMTO_NORMAL, kAnswerLimitMs,
                      &added);
  const auto lines = trace.Lines();
  ASSERT_EQ(lines.size(), 2u);
  ASSERT_EQ(lines[1], kSilentHopLine);
  EXPECT_TRUE(ShowsOnScreen(trace.window, "hop-columns"));
  const std::vector<RECT> rows = ItemRows(list, 2);
  ASSERT_EQ(rows.size(), 2u);
  RECT both{};
  UnionRect(&both, &rows[0], &rows[1]);
  const ScreenShot shot = CaptureScreen(both);
  const int replied = StartAfterWidestGap(shot, rows[0]),
            timedOut = StartAfterWidestGap(shot, rows[1]);
  EXPECT_GT(replied, rows[0].left);
  EXPECT_EQ(timedOut, replied) << lines[0] << " / " << lines[1];
  EXPECT_EQ(app.Close(), 0u);
}

}  // namespace
}  // namespace qv::gui
