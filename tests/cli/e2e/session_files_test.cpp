// quorvane against the lab's scripted responder: the files it leaves match the script.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <thread>

#include "integration/lab.h"
#include "support/child_process.h"
#include "support/temp_dir.h"

namespace qv {
namespace {

namespace fs = std::filesystem;
using std::chrono::milliseconds;
using std::chrono::seconds;

// Measured times run a few ms above the scripted ones; more on a loaded machine, where the
// responder itself answers late. Still well inside one 80 ms latency bucket.
constexpr int32_t kLatencyToleranceMs = 40;
// Episode durations add up several probe cycles of sleeping and waking.
constexpr int32_t kDurationToleranceMs = 150;

std::string Slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2) {
    lines.push_back(text.substr(start, end - start));
  }
  EXPECT_EQ(start, text.size()) << "text after the last CR LF";
  return lines;
}

// File names on disk are UTF-8, so paths are built from u8 literals (plain literals here
// are GBK bytes).

// The one session directory under log/, named by its 14-digit start time.
fs::path SessionDirectory(const fs::path& dir) {
  std::vector<fs::path> found;
  for (const auto& entry : fs::directory_iterator(dir / "log")) found.push_back(entry.path());
  EXPECT_EQ(found.size(), 1u);
  if (found.empty()) return {};
  EXPECT_TRUE(std::regex_match(found[0].filename().string(), std::regex("[0-9]{14}")));
  return found[0];
}

// A flow line: "yyyy-MM-dd HH:mm:ss", four spaces, then the outcome. Returns the latency
// (-1 for a failure), or -2 when the line has neither form.
int32_t FlowLatency(const std::string& line) {
  static const std::regex stamp("[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2}    ");
  if (line.size() < 23 || !std::regex_match(line.substr(0, 23), stamp)) return -2;
  const std::string rest = line.substr(23);
  if (rest == "超时或出现故障") return -1;
  const std::string prefix = "响应时间：";
  if (rest.rfind(prefix, 0) != 0 || rest.size() < prefix.size() + 3) return -2;
  if (rest.substr(rest.size() - 2) != "ms") return -2;
  return std::atoi(rest.substr(prefix.size(), rest.size() - prefix.size() - 2).c_str());
}

// "发生在:<stamp>  约:<s.sss>秒" -> milliseconds, or -1.
int32_t RecordDurationMs(const std::string& line) {
  static const std::regex form(
      "发生在:[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2}  约:([0-9]+)\\.([0-9]{3})秒");
  std::smatch m;
  if (!std::regex_match(line, m, form)) return -1;
  return std::stoi(m[1]) * 1000 + std::stoi(m[2]);
}

std::vector<std::string> QuorvaneArgs(const test::TempDir& dir, std::vector<std::string> more) {
  std::vector<std::string> args = {QV_BINARY, "--dir", dir.path(), "--plain"};
  args.insert(args.end(), more.begin(), more.end());
  return args;
}

// Gateway: the responder, scripted 20 ms, 300 ms, no answer, 20 ms. Outer: a host behind
// three routers answering at once. Threshold 100, nothing ignored: the 300 ms reply opens a
// high-ping episode that the failure ends (about 1000 + 5000 ms after it, plus its 300);
// the failure opens a time-out episode that the next reply ends (about 1000 + 20 ms after
// it, minus 20, plus 5000).
TEST(QuorvaneInTheLab, FilesFollowTheScriptedTimeline) {
  lab::Responder responder("20,300,drop,20");
  ASSERT_TRUE(responder.started());
  test::TempDir dir;
  test::ChildProcess quorvane(
      QuorvaneArgs(
          dir, {"--gateway", lab::Env("QV_LAB_RSP_ADDR"), "--outer", lab::Env("QV_LAB_TARGET"),
                "--count", "4", "--log", "--record", "all", "--threshold", "100", "--ignore", "0"}),
      dir.path() + "/stdout", dir.path() + "/stderr");
  ASSERT_EQ(quorvane.wait(seconds(30)), 0) << Slurp(dir.fsPath() / "stderr");

  const fs::path session = SessionDirectory(dir.path());
  const std::vector<std::string> flow = Lines(Slurp(session / u8"IP" / u8"1.流水记录.txt"));
  ASSERT_EQ(flow.size(), 6u);
  EXPECT_EQ(flow.front(), "开始进行测试...");
  EXPECT_EQ(flow.back(), "停止网络测试。");
  const int32_t scripted[] = {20, 300, -1, 20};
  for (size_t i = 0; i < 4; ++i) {
    const int32_t got = FlowLatency(flow[i + 1]);
    if (scripted[i] < 0) {
      EXPECT_EQ(got, -1) << flow[i + 1];
    } else {
      EXPECT_GE(got, scripted[i]) << flow[i + 1];
      EXPECT_LE(got, scripted[i] + kLatencyToleranceMs) << flow[i + 1];
    }
  }

  EXPECT_EQ(Slurp(session / u8"IP" / u8"0.测试结果.txt"),
            "80ms ≤≯0ms   数：2          160ms≤≯80ms  数：0\r\n"
            "240ms≤≯160ms 数：0          400ms≤≯240ms 数：1\r\n"
            "640ms≤≯400ms 数：0          999ms≤≯640ms 数：0\r\n"
            "≥1000ms未超时 数：0          超时(≥5000ms) 数：1\r\n\r\n\r\n"
            "次数:  4   , 丢包:25.00%, 快:50.00%\r\n  中:0.00% ,   缓:25.00%, 慢:0.00% ");

  const std::vector<std::string> highPing = Lines(Slurp(session / u8"IP" / u8"2.大ping值记录.txt"));
  ASSERT_EQ(highPing.size(), 2u);
  EXPECT_EQ(highPing[0], "IP高ping值列表");
  EXPECT_NEAR(RecordDurationMs(highPing[1]), 1000 + 5000 + 300, kDurationToleranceMs)
      << highPing[1];
  const std::vector<std::string> timeouts = Lines(Slurp(session / u8"IP" / u8"3.超时丢包记录.txt"));
  ASSERT_EQ(timeouts.size(), 2u);
  EXPECT_EQ(timeouts[0], "IP超时/丢包列表");
  EXPECT_NEAR(RecordDurationMs(timeouts[1]), 1000 + 5000, kDurationToleranceMs) << timeouts[1];

  // The outer target answered every probe and closed nothing.
  const std::vector<std::string> outerFlow = Lines(Slurp(session / u8"外网" / u8"1.流水记录.txt"));
  ASSERT_EQ(outerFlow.size(), 6u);
  for (size_t i = 1; i <= 4; ++i) EXPECT_GE(FlowLatency(outerFlow[i]), 0) << outerFlow[i];
  EXPECT_EQ(Slurp(session / u8"外网" / u8"2.大ping值记录.txt"), "外网高ping值列表\r\n");
  EXPECT_EQ(Slurp(session / u8"外网" / u8"3.超时丢包记录.txt"), "外网超时/丢包列表\r\n");
  EXPECT_EQ(responder.requestCount(), 4);
}

// Ctrl-C while the gateway's probe waits out its 5000 ms: the program ends within that wait,
// writes no line for the unanswered probe, and still writes the stop lines.
TEST(QuorvaneInTheLab, CtrlCDuringATimeoutWaitStopsCleanly) {
  lab::Responder responder("20,drop");
  ASSERT_TRUE(responder.started());
  test::TempDir dir;
  test::ChildProcess quorvane(QuorvaneArgs(dir, {"--gateway", lab::Env("QV_LAB_RSP_ADDR"),
                                                 "--outer", lab::Env("QV_LAB_TARGET"), "--log"}),
                              dir.path() + "/stdout", dir.path() + "/stderr");
  // The second request is the dropped one; give it a moment into its wait.
  const auto deadline = std::chrono::steady_clock::now() + seconds(10);
  while (responder.requestCount() < 2 && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(milliseconds(20));
  }
  ASSERT_EQ(responder.requestCount(), 2);
  std::this_thread::sleep_for(milliseconds(500));
  const auto interrupted = std::chrono::steady_clock::now();
  quorvane.signal(SIGINT);
  ASSERT_EQ(quorvane.wait(seconds(10)), 0);
  EXPECT_LT(std::chrono::steady_clock::now() - interrupted, milliseconds(4800));

  const fs::path session = SessionDirectory(dir.path());
  const std::vector<std::string> flow = Lines(Slurp(session / u8"IP" / u8"1.流水记录.txt"));
  ASSERT_EQ(flow.size(), 3u);
  EXPECT_EQ(flow[0], "开始进行测试...");
  EXPECT_NEAR(FlowLatency(flow[1]), 20, kLatencyToleranceMs);
  EXPECT_EQ(flow[2], "停止网络测试。");
  EXPECT_EQ(Lines(Slurp(session / u8"外网" / u8"1.流水记录.txt")).back(), "停止网络测试。");
  EXPECT_NE(Slurp(dir.fsPath() / "stdout").find("\nlog: "), std::string::npos);
}

// Sets the client namespace's ping_group_range for one test and puts the old one back.
class PingGroupRange {
 public:
  explicit PingGroupRange(const std::string& range) : saved_(Slurp(kPath)) { Write(range); }
  ~PingGroupRange() { Write(saved_); }

 private:
  static constexpr const char* kPath = "/proc/sys/net/ipv4/ping_group_range";
  static void Write(const std::string& range) { std::ofstream(kPath) << range; }
  std::string saved_;
};

// Without root, CAP_NET_RAW or a group inside ping_group_range nothing can be sent: the
// program says why and what would help, and exits 2 before it sends anything.
TEST(QuorvaneInTheLab, WithoutIcmpRightsItSaysWhatItNeeds) {
  lab::Responder responder("20");
  ASSERT_TRUE(responder.started());
  test::TempDir dir;
  const PingGroupRange nobodyMayPing("1 0");
  std::vector<std::string> args = {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534",
                                   "--clear-groups"};
  for (const std::string& a : QuorvaneArgs(dir, {"--gateway", lab::Env("QV_LAB_RSP_ADDR"),
                                                 "--outer", lab::Env("QV_LAB_RSP_ADDR")})) {
    args.push_back(a);
  }
  test::ChildProcess quorvane(args, dir.path() + "/stdout", dir.path() + "/stderr");
  ASSERT_EQ(quorvane.wait(seconds(10)), 2);
  EXPECT_EQ(Slurp(dir.fsPath() / "stderr"),
            "quorvane: cannot open an ICMP socket: Operation not permitted\n"
            "Run as root, give the program the capability (setcap cap_net_raw+ep quorvane),\n"
            "or allow your group to send pings: sysctl net.ipv4.ping_group_range=\"0 <gid>\".\n");
  EXPECT_EQ(responder.requestCount(), 0);
}

}  // namespace
}  // namespace qv
