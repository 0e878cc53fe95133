// `quorvane trace` in the lab's client namespace: the hop lines on the terminal, an unknown
// name, and Ctrl-C in the middle of a probe.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <thread>
#include <utility>
#include <vector>

#include "integration/lab.h"
#include "support/child_process.h"
#include "support/temp_dir.h"

namespace qv {
namespace {

// Reads the whole capture file in binary mode, so the comparisons see the program's exact bytes,
// newlines included.
std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// One trace run: the temporary directory holds the stdout and stderr capture files that out and
// err read back once the child has been waited for.
struct TraceRun {
  test::TempDir dir;
  std::string out() const { return Slurp(dir.path() + "/stdout"); }
  std::string err() const { return Slurp(dir.path() + "/stderr"); }
  test::ChildProcess Start(std::vector<std::string> args) {
    // Prepending the binary and the trace subcommand lets each test pass only the trace's own
    // arguments, which then follow the subcommand.
    args.insert(args.begin(), {QV_BINARY, "trace"});
    return test::ChildProcess(args, dir.path() + "/stdout", dir.path() + "/stderr");
  }
};

// u8 literals are char8_t arrays in C++20; the cast lets their UTF-8 bytes compare against a
// std::string read from the capture.
std::string Utf8(const char8_t* text) { return reinterpret_cast<const char*>(text); }

TEST(TraceCommandLab, PrintsEachHopAndTheCount) {
  TraceRun run;
  auto quorvane = run.Start({"tgt.lab", "--size", "500"});
  EXPECT_EQ(quorvane.wait(std::chrono::seconds(20)), 0) << run.err();
  const std::regex expected(
      "Hop:  1   IP:198\\.18\\.0\\.1        Time:(<10|\\d+)ms\n"
      "Hop:  2   IP:198\\.18\\.1\\.2        Time:(<10|\\d+)ms\n"
      "Hop:  3   IP:198\\.18\\.2\\.2        Time:(<10|\\d+)ms\n"
      "Hop:  4   IP:198\\.18\\.3\\.2        Time:(<10|\\d+)ms\n"
      "4 hops\n");
  EXPECT_TRUE(std::regex_match(run.out(), expected)) << run.out();
  EXPECT_EQ(run.err(), "");
}

// Without --size the stored `tracert` size of DIR/ini.ini applies, clamped as the trace window
// clamps it when it opens.
TEST(TraceCommandLab, TheStoredSizeAppliesClamped) {
  // Each stored value with the payload size the responder must see: 500 is lowered to 128, 77 is
  // kept, 10 is raised to 32, and the non-numeric abc also gives 32.
  const std::pair<const char*, int> table[] = {{"500", 128}, {"77", 77}, {"10", 32}, {"abc", 32}};
  for (const auto& [stored, sent] : table) {
    // A fresh responder per case, so requestDataSizes holds only this run's single request.
    lab::Responder responder("0");
    ASSERT_TRUE(responder.started());
    TraceRun run;
    {
      // The inner scope closes the stream, flushing ini.ini before the program starts and reads
      // it.
      std::ofstream ini(run.dir.path() + "/ini.ini", std::ios::binary);
      ini << "[pingtest]\r\ntracert=" << stored << "\r\n";
    }
    auto quorvane = run.Start({"--dir", run.dir.path(), "rsp.lab"});
    EXPECT_EQ(quorvane.wait(std::chrono::seconds(20)), 0) << run.err();
    EXPECT_EQ(responder.requestDataSizes(), std::vector<int>{sent}) << stored;
    EXPECT_EQ(run.err(), "");
  }
}

TEST(TraceCommandLab, AnUnknownNameSaysSoOnceAndSendsNothing) {
  // Counters read before the run, so an unchanged icmpOutEchos afterwards shows that no echo
  // request left the namespace.
  const lab::SentCounters before = lab::ReadSentCounters();
  TraceRun run;
  auto quorvane = run.Start({lab::Env("QV_LAB_UNKNOWN_NAME")});
  EXPECT_EQ(quorvane.wait(std::chrono::seconds(20)), 1);
  EXPECT_EQ(run.out(), "");
  EXPECT_EQ(run.err(), "quorvane: Kein Host gefunden.\n");
  EXPECT_EQ(lab::ReadSentCounters().icmpOutEchos, before.icmpOutEchos);
}

TEST(TraceCommandLab, ASilentHopAndCtrlCWhileTheDestinationIsSilent) {
  const lab::SilentRouter silent("r1");
  ASSERT_TRUE(silent.silent());
  lab::Responder responder("drop");
  ASSERT_TRUE(responder.started());
  TraceRun run;
  auto quorvane = run.Start({"rsp.lab"});
  // Hop 1 (silent) takes its whole wait; then the TTL 2 request waits at the responder.
  while (responder.requestCount() < 1) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  quorvane.signal(SIGINT);
  EXPECT_EQ(quorvane.wait(std::chrono::seconds(10)), 130);
  EXPECT_EQ(run.out(), Utf8(u8"Hop:  1   IP:*                 Time:超时\n"));
  EXPECT_EQ(run.err(), "");
}

}  // namespace
}  // namespace qv
