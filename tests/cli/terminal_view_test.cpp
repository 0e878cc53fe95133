#include "cli/screen/terminal_view.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <memory>
#include <sstream>
#include <thread>

#include "cli/screen/final_report.h"
#include "core/session_fixture.h"
#include "platform/text_encoding.h"
#include "support/temp_dir.h"

namespace qv::cli {
namespace {

std::string ReadAll(std::FILE* file) {
  std::rewind(file);
  std::string text;
  char buffer[4096];
  for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;) text.append(buffer, n);
  return text;
}

// Lines of one target in plain output (UTF-8), in their order.
std::vector<std::string> LinesStartingWith(const std::string& text, const std::string& prefix) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (line.rfind(prefix, 0) == 0) lines.push_back(line);
  }
  return lines;
}

// A gateway reply of 600 ms then one of 20 ms: one high-ping episode of 1020 - 20 + 600 ms.
TEST(TerminalView, PlainLinesAndTheFinalReport) {
  test::TempDir dir;
  std::FILE* out = std::tmpfile();
  ASSERT_NE(out, nullptr);
  OutputChannel channel(fileno(out));
  TerminalView view(channel, ViewMode::Plain, false, {"gw", "ww"});
  test::ScriptedNetwork net;
  net.script = {{{600, 20}, {}}};
  SessionServices services = net.services(dir.path());
  services.probeLimit = 2;
  Session session(view, services);
  SessionSettings start;
  start.gatewayAddress = "gw";
  start.outerAddress = "ww";
  start.rules[Index(ProbeTarget::Gateway)].recordHighPing = true;
  ASSERT_EQ(session.Start(start), StartResult::Started);
  session.WaitForWorkers();
  session.Stop();
  view.Finish();

  EXPECT_EQ(LinesStartingWith(ReadAll(out), "[IP]"),
            (std::vector<std::string>{
                GbkToUtf8("[IP]   开始进行测试..."),
                GbkToUtf8("[IP]   2020-03-05 09:07:03    响应时间：600ms"),
                GbkToUtf8("[IP]   2020-03-05 09:07:03    响应时间：20ms"),
                GbkToUtf8("[IP]   停止网络测试。"),
            }));
  std::fclose(out);

  const std::string report = FinalReportText(
      {view.Picture(ProbeTarget::Gateway), view.Picture(ProbeTarget::Outer)}, session);
  EXPECT_EQ(report.substr(0, report.find("== 外网")),
            "== IP gw ==\r\n"
            "80ms ≤≯0ms   数：1          160ms≤≯80ms  数：0\r\n"
            "240ms≤≯160ms 数：0          400ms≤≯240ms 数：0\r\n"
            "640ms≤≯400ms 数：1          999ms≤≯640ms 数：0\r\n"
            "≥1000ms未超时 数：0          超时(≥5000ms) 数：0\r\n\r\n\r\n"
            "次数:  2   , 丢包:0.00% , 快:50.00%\r\n  中:0.00% ,   缓:0.00% , 慢:50.00%\r\n"
            "IP地址测试结果   平均速度：310ms\r\n\r\n");
  EXPECT_EQ(report.substr(report.find("== 记录列表 ==")),
            "== 记录列表 ==\r\n"
            "IP高ping值列表:\r\n  发生在:2020-03-05 09:07:03  约:1.600秒\r\n"
            "IP超时/丢包列表:\r\n  无数据\r\n"
            "网址高ping值列表:\r\n  无数据\r\n"
            "网址超时/丢包列表:\r\n  无数据\r\n");
}

// A pipe whose reader does not read and that is already full: every write to it would block.
struct StuckPipe {
  int fds[2] = {-1, -1};
  StuckPipe() {
    if (::pipe(fds) != 0) return;
    const int flags = ::fcntl(fds[1], F_GETFL);
    ::fcntl(fds[1], F_SETFL, flags | O_NONBLOCK);
    const std::string block(4096, 'x');
    while (::write(fds[1], block.data(), block.size()) > 0) {
    }
    ::fcntl(fds[1], F_SETFL, flags);
  }
  ~StuckPipe() {
    if (fds[0] >= 0) ::close(fds[0]);
  }
  // Reads everything until the writer closes its end.
  std::string Drain() {
    std::string text;
    char buffer[4096];
    for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) > 0;) text.append(buffer, n);
    return text;
  }
};

SessionSettings PlainStart() {
  SessionSettings start;
  start.gatewayAddress = "gw";
  start.outerAddress = "ww";
  return start;
}

// The terminal takes nothing: the workers still probe, and the stop still ends the session.
// What was not written yet comes out once the terminal takes it again.
TEST(TerminalView, AStuckTerminalHoldsUpNeitherProbesNorTheStop) {
  test::TempDir dir;
  StuckPipe pipe;
  std::FILE* out = ::fdopen(pipe.fds[1], "w");
  ASSERT_NE(out, nullptr);
  auto channel = std::make_unique<OutputChannel>(pipe.fds[1]);
  TerminalView view(*channel, ViewMode::Plain, false, {"gw", "ww"});
  test::ScriptedNetwork net;
  SessionServices services = net.services(dir.path());
  services.probeLimit = 50;
  Session session(view, services);
  ASSERT_EQ(session.Start(PlainStart()), StartResult::Started);
  view.RunUntilWorkersEnded();
  session.FinishStop();
  EXPECT_EQ(net.probes(ProbeTarget::Gateway), 50u);

  std::string written;
  std::thread reader([&] { written = pipe.Drain(); });
  view.Finish();
  channel.reset();  // its own way to the pipe, too, must close for the reader to see the end
  std::fclose(out);
  reader.join();
  const std::string filler(written.find_first_not_of('x'), 'x');  // what filled the pipe
  const std::vector<std::string> lines = LinesStartingWith(written.substr(filler.size()), "[IP]");
  ASSERT_EQ(lines.size(), 52u);  // start line, 50 probes, stop line
  EXPECT_EQ(lines.back(), GbkToUtf8("[IP]   停止网络测试。"));
}

// A standard output that is gone for good (the reader of the pipe ended) is told once.
TEST(TerminalView, LostOutputIsToldSoThatTheSessionCanStop) {
  test::TempDir dir;
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  ::close(fds[0]);
  std::FILE* out = ::fdopen(fds[1], "w");
  ASSERT_NE(out, nullptr);
  OutputChannel channel(fds[1]);
  TerminalView view(channel, ViewMode::Plain, false, {"gw", "ww"});
  test::ScriptedNetwork net;
  Session session(view, net.services(dir.path()));  // no probe limit: runs until stopped
  std::atomic<int> told{0};
  view.OnOutputLost([&] {
    ++told;
    session.RequestStop();
  });
  ASSERT_EQ(session.Start(PlainStart()), StartResult::Started);
  view.RunUntilWorkersEnded();
  session.FinishStop();
  view.Finish();
  std::fclose(out);
  EXPECT_EQ(told.load(), 1);
}

TEST(ColourCode, FollowsTheFloatingLabelColours) {
  EXPECT_EQ(ColourCode(LatencyColour::Failure), "\x1b[97;40m");
  EXPECT_EQ(ColourCode(LatencyColour::Fast), "\x1b[30;102m");
  EXPECT_EQ(ColourCode(LatencyColour::Medium), "\x1b[30;106m");
  EXPECT_EQ(ColourCode(LatencyColour::Slowish), "\x1b[30;103m");
  EXPECT_EQ(ColourCode(LatencyColour::Slow), "\x1b[97;41m");
}

}  // namespace
}  // namespace qv::cli
