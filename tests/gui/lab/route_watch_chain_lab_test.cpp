// The route watch of quorvane.exe in the chain of routers of tests/hosts/chain-gui.sh (client,
// r1..r4, the target at hop 5): a logged session, 90 % loss on r3's forward path for a while,
// and the outage must be placed at hop 4 (r4, the first hop behind r3 that loses) in the
// route file, under the graph window's verdict and in the "生成报告…" page; the session's four
// other files keep their form. Runs only inside that chain (chain-gui.sh filters it in).
#include <algorithm>

#include "gui_test.h"
#include "harness/expected_texts.h"
#include "harness/graph_view.h"
#include "harness/html_opener.h"
#include "harness/screen_check.h"
#include "lab_app.h"
#include "lab_control.h"

namespace qv::gui {
namespace {

constexpr int kRouteLimitMs = 90000;
constexpr int kOutageLimitMs = 180000;
constexpr UINT kReportSystemCommand = 0x0210;  // app/report_menu.h
const std::string kRouteFile = "4.路由记录.txt";
const std::string kHop4 = "从第4跳 198.18.3.2 起丢包";

// The longest run of lost probes in the outer log box from line `from` on.
size_t LongestLossRun(const std::vector<std::string>& lines, size_t from) {
  size_t longest = 0, run = 0;
  for (size_t i = from; i < lines.size(); ++i) {
    run = ProbeLineLatency(lines[i]) == -1 ? run + 1 : 0;
    longest = std::max(longest, run);
  }
  return longest;
}

bool WholeGbkLines(const std::string& text) {
  if (text.size() < 2 || text.compare(text.size() - 2, 2, "\r\n") != 0) return false;
  for (size_t i = 0; i < text.size(); ++i) {
    const auto b = static_cast<unsigned char>(text[i]);
    if (b == '\n' && (i == 0 || text[i - 1] != '\r')) return false;
    if (b == '\r' && (i + 1 == text.size() || text[i + 1] != '\n')) return false;
    if (b < 0x80) continue;
    if (b == 0x80 || b == 0xFF || i + 1 == text.size()) return false;
    const auto t = static_cast<unsigned char>(text[++i]);
    if (t < 0x40 || t == 0x7F || t == 0xFF) return false;
  }
  return true;
}

std::string Joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

TEST(RouteWatchChain, LossAtRouter3IsPlacedAtHop4InTheFileTheGraphAndTheReport) {
  if (!lab::InsideChain()) GTEST_SKIP() << "runs in the chain of tests/hosts/chain-gui.sh";
  ProgramDir dir;
  ASSERT_TRUE(dir.ready());
  ASSERT_TRUE(dir.Write("ini.ini", IniText({{"gway_ip", lab::Env("QV_CHAIN_GATEWAY")},
                                            {"outer_ip", lab::Env("QV_CHAIN_TARGET")},
                                            {"log", "1"}})));
  const HtmlOpener opener(dir, QV_FAKE_BROWSER_EXE);
  ASSERT_TRUE(opener.ok());
  QuorvaneApp app(dir);
  ASSERT_TRUE(app.main());
  app.Click(kIdBtnStart);
  ASSERT_TRUE(WaitFor([&] { return app.Enabled(kIdBtnStop); })) << app.Describe();
  std::vector<std::string> sessions;
  ASSERT_TRUE(WaitFor([&] { return (sessions = dir.List("log")).size() == 1; }));
  const std::string session = "log\\" + sessions[0] + "\\";
  const std::string routeFile = session + "外网\\" + kRouteFile;
  PostMessageA(app.main(), WM_SYSCOMMAND, kGraphSystemCommand, 0);
  const HWND graph = WaitForGraphWindow(app);
  ASSERT_TRUE(graph) << app.Describe();

  // The route, then a baseline of each hop (one probe per hop every 5 s).
  ASSERT_TRUE(WaitFor(
      [&] {
        return dir.Read(routeFile).value_or("").find("第5跳 198.18.4.2(目的地)") !=
               std::string::npos;
      },
      kRouteLimitMs))
      << dir.Read(routeFile).value_or("<no route file>");
  const size_t routeFound = app.LogLines(kOuter).size();
  ASSERT_TRUE(WaitFor([&] { return app.LogLines(kOuter).size() >= routeFound + 20; },
                      kRouteLimitMs));

  const size_t faultFrom = app.LogLines(kOuter).size();
  ASSERT_TRUE(lab::ChainFault("loss-r3", true));
  // Four lost probes in a row: a probe that passes the 90 % loss now and then would cut the
  // outage into pieces too short to place.
  const bool lost = WaitFor(
      [&] { return LongestLossRun(app.LogLines(kOuter), faultFrom) >= 4; }, kOutageLimitMs);
  EXPECT_TRUE(lab::ChainFault("loss-r3", false));
  ASSERT_TRUE(lost) << "no outage; " << app.Describe();

  // Under the verdict, once the outage has ended: the hop where it started.
  std::string state;
  EXPECT_TRUE(WaitFor(
      [&] {
        state = TextOf(GetDlgItem(graph, kIdGraphVerdict));
        return state.find("\r\n哪一跳: 外网中断 ") != std::string::npos &&
               state.find(kHop4) != std::string::npos;
      },
      kOutageLimitMs))
      << state;
  EXPECT_TRUE(ShowsOnScreen(graph, "placed"));

  // "生成报告…" during the session, once the route file holds a minute's figures (the rows of
  // the page's hop x time strip): its page has the route section and names the hop.
  EXPECT_TRUE(WaitFor(
      [&] { return dir.Read(routeFile).value_or("").find("    路由1 第1跳 ") != std::string::npos; },
      kRouteLimitMs));
  PostMessageA(app.main(), WM_SYSCOMMAND, kReportSystemCommand, 0);
  const HWND box = app.WaitForMessageBox(kCloseLimitMs);
  ASSERT_TRUE(box) << "no question which session; " << app.Describe();
  EXPECT_TRUE(app.Answer(box, IDYES));
  std::string page;
  EXPECT_TRUE(WaitFor(
      [&] { return PageComplete(page = dir.Read("log\\" + sessions[0] + "-报告.html").value_or("")); }))
      << app.Describe();
  EXPECT_TRUE(PageContains(page, "哪一跳（路由监视）"));
  EXPECT_TRUE(PageContains(page, "从第4跳"));
  EXPECT_NE(page.find("id=\"strip\""), std::string::npos);

  app.ClickLater(kIdBtnStop);
  ASSERT_TRUE(WaitFor([&] { return app.Enabled(kIdBtnStart); }, kCloseLimitMs));
  // The state after the stop keeps the placement.
  EXPECT_NE(TextOf(GetDlgItem(graph, kIdGraphVerdict)).find(kHop4), std::string::npos);

  const std::string text = dir.Read(routeFile).value_or("");
  EXPECT_TRUE(WholeGbkLines(text));
  EXPECT_NE(text.find("    外网中断 开始:"), std::string::npos) << text;
  EXPECT_NE(text.find(kHop4), std::string::npos) << text;
  EXPECT_EQ(dir.List(session + "外网"),
            (std::vector<std::string>{"0.测试结果.txt", "1.流水记录.txt", kRouteFile}));
  EXPECT_EQ(dir.List(session + "IP"),
            (std::vector<std::string>{"0.测试结果.txt", "1.流水记录.txt"}));
  // The flow files are the log boxes' lines: the start line, one line per probe, the stop
  // line.
  EXPECT_EQ(dir.Read(session + "IP\\1.流水记录.txt").value_or(""), Joined(app.LogLines(kGateway)));
  EXPECT_EQ(dir.Read(session + "外网\\1.流水记录.txt").value_or(""), Joined(app.LogLines(kOuter)));
  ExpectClosed(app);
}

}  // namespace
}  // namespace qv::gui
