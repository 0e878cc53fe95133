// The record list window after a session against the scripted responder: the outer target
// records high pings (threshold 200 ms) and time-outs, each ending at the first calm reply,
// and the responder's script makes two episodes of each kind. The gateway is the lab's router,
// which answers at once: its two lists stay empty.
#include <cstdio>
#include <regex>

#include "app/window_contract.h"
#include "gui_test.h"
#include "harness/screen_check.h"
#include "harness/tool_windows.h"
#include "lab_app.h"
#include "lab_control.h"

namespace qv::gui {
namespace {

constexpr int kRows = 4;  // gateway high ping, gateway time-out, outer high ping, outer time-out
// High pings: requests 2 and 6-7; time-outs: requests 4 and 9-10; zeros after them, so that
// the episodes are over before the responder is told to answer at once for good.
const char kScript[] = "0,300,0,drop,0,300,300,0,drop,drop,0,0,0,0,0,0,0,0,0,0";
constexpr int kScriptedRequests = 11;  // the last episode closes with this one
constexpr int kSessionLimitMs = 90000;

struct Episode {
  std::string start;  // yyyy-MM-dd hh:mm:ss
  int durationMs;
};

// The episode of a line "发生在:yyyy-MM-dd hh:mm:ss  约:N.NNN秒"; durationMs -1 for another line.
Episode ParseLine(const std::string& line) {
  static const std::regex form(
      "发生在:([0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2})  约:([0-9]+)\\.([0-9]{3})秒");
  std::smatch match;
  if (!std::regex_match(line, match, form)) return {line, -1};
  return {match[1], std::stoi(match[2]) * 1000 + std::stoi(match[3])};
}

std::string ExitCodeText(const QuorvaneApp& app) {
  DWORD code = 0;
  GetExitCodeProcess(app.process(), &code);
  char text[16];
  snprintf(text, sizeof text, "0x%08lx", static_cast<unsigned long>(code));
  return text;
}

HWND WaitForFilledRecordList(const QuorvaneApp& app) {
  return WaitFor([&]() -> HWND {
    HWND window = WindowOfClass(app, kRecordListWindowClass);
    return window && IsWindowVisible(window) && GetPropW(window, kRecordFilledProperty) ? window
                                                                                        : nullptr;
  });
}

TEST(RecordListLab, ShowsTheSessionsEpisodesOldestFirst) {
  ASSERT_TRUE(lab::Responder(kScript));
  const int before = lab::ResponderRequests();
  ProgramDir dir;
  ASSERT_TRUE(dir.Write("ini.ini", IniText({{"gway_ip", lab::Env("QV_LAB_GATEWAY")},
                                            {"outer_ip", lab::Env("QV_LAB_RSP_ADDR")},
                                            {"gway_pi_start", "1"},
                                            {"gway_ou_start", "1"},
                                            {"outer_pi_time", "200"},
                                            {"outer_pi_num", "0"},
                                            {"outer_ou_num", "0"},
                                            {"outer_pi_start", "1"},
                                            {"outer_ou_start", "1"}})));
  QuorvaneApp app(dir);
  ASSERT_TRUE(app.main());
  app.Click(kIdBtnStart);
  ASSERT_TRUE(WaitFor([&] { return app.Enabled(kIdBtnStop); })) << app.Describe();
  ASSERT_TRUE(WaitFor([&] { return lab::ResponderRequests() >= before + kScriptedRequests + 1; },
                      kSessionLimitMs))
      << lab::ResponderRequests() - before << " requests; program "
      << (app.running() ? "running" : "ended with " + ExitCodeText(app)) << "; outer log box:\n"
      << ::testing::PrintToString(app.LogLines(kOuter)) << "\n"
      << app.Describe();
  ASSERT_TRUE(lab::Responder("0"));
  // The request after the last scripted one was sent once the episode had been closed.
  ASSERT_TRUE(WaitFor([&] { return app.Enabled(kIdBtnWwTimeout); }));
  EXPECT_TRUE(app.Enabled(kIdBtnWwPing));
  EXPECT_FALSE(app.Enabled(kIdBtnWgPing));
  EXPECT_FALSE(app.Enabled(kIdBtnWgTimeout));

  app.Click(kIdBtnWwTimeout);
  HWND window = WaitForFilledRecordList(app);
  ASSERT_TRUE(window) << app.Describe();
  std::vector<std::string> lines[kRows];
  for (int row = 0; row < kRows; ++row) {
    lines[row] = ListBoxLines(GetDlgItem(window, kIdRecordList0 + row));
    const bool empty = row < 2;
    EXPECT_EQ(IsWindowVisible(GetDlgItem(window, kIdRecordEmpty0 + row)) != FALSE, empty) << row;
    EXPECT_EQ(lines[row].empty(), empty) << row;
  }
  // On the screen: the lines drawn in their list boxes, the "无数据" labels under the empty ones
  // (which show the labels' text themselves).
  std::vector<HWND> lists;
  for (int row = 0; row < kRows; ++row) lists.push_back(GetDlgItem(window, kIdRecordList0 + row));
  EXPECT_TRUE(ShowsOnScreen(window, "with-lines", lists));

  // Each episode is credited with its opening reply: 300 ms for a high ping, the probe's
  // 5000 ms time-out for a failure. The second time-out episode holds a whole failed probe
  // more. Beyond that the durations are the machine's timing and are not checked.
  const int leastMs[2][2] = {{300, 300}, {5000, 10000}};
  for (int kind = 0; kind < 2; ++kind) {
    const auto& shown = lines[2 + kind];
    SCOPED_TRACE(kind == 0 ? "high pings" : "time-outs");
    ASSERT_EQ(shown.size(), 2u);
    const Episode first = ParseLine(shown[0]), second = ParseLine(shown[1]);
    EXPECT_GE(first.durationMs, leastMs[kind][0]) << shown[0];
    EXPECT_GE(second.durationMs, leastMs[kind][1]) << shown[1];
    // Several probes of a second's pause each lie between the two openings.
    EXPECT_LT(first.start, second.start);
    std::printf("  %s\n  %s\n", shown[0].c_str(), shown[1].c_str());
  }
  ExpectClosed(app);
}

}  // namespace
}  // namespace qv::gui
