// `quorvane speedtest` end to end with the fake speed test program in the directory.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/fs.h"
#include "platform/posix/utf8.h"
#include "support/child_process.h"
#include "support/fake_program.h"
#include "support/temp_dir.h"
#include "util/conversions.h"

namespace qv {
namespace {

namespace fs = std::filesystem;
using std::chrono::seconds;

// What the program prints on Linux: UTF-8, LF line ends.
constexpr const char* kLinuxOutput =
    "\n"
    "   Speedtest by Ookla\n"
    "\n"
    "     Server: Example Net (id 7)\n"
    "        ISP: Example ISP\n"
    "    Latency:    12.34 ms   (0.52 ms jitter)\n"
    "   Download:    94.12 Mbps (data used: 106.3 MB)\n"
    "     Upload:    40.55 Mbps (data used: 48.1 MB)\n"
    "Packet Loss:     0.0%\n";

// The fake's script lives in the environment for as long as one test runs.
class FakeScript {
 public:
  FakeScript(const std::string& outputFile, int exitCode, int sleepMs, const std::string& mark) {
    setenv("QV_FAKE_OUTPUT", outputFile.c_str(), 1);
    setenv("QV_FAKE_EXIT", std::to_string(exitCode).c_str(), 1);
    setenv("QV_FAKE_SLEEP_MS", std::to_string(sleepMs).c_str(), 1);
    setenv("QV_FAKE_MARK", mark.c_str(), 1);
  }
  ~FakeScript() {
    for (const char* name : {"QV_FAKE_OUTPUT", "QV_FAKE_EXIT", "QV_FAKE_SLEEP_MS", "QV_FAKE_MARK"})
      unsetenv(name);
  }
};

// A test directory with `work/` as the --dir, holding the fake as `speedtest`; the script
// and the fake's mark stay outside it, so that `work/` shows what the command leaves behind.
class SpeedtestCommand : public testing::Test {
 protected:
  void SetUp() override {
    work_ = dir_.fsPath() / "work";
    fs::create_directory(work_);
    fs::copy_file(test::FakeProgramPath(), work_ / "speedtest");
    script_ = dir_.Join("script.txt");
    mark_ = dir_.Join("mark");
  }

  struct Outcome {
    int exitCode;
    std::string out, err;
  };

  Outcome Run(std::vector<std::string> args) {
    args.insert(args.begin(), {QV_BINARY, "speedtest"});
    test::ChildProcess child(args, dir_.Join("stdout"), dir_.Join("stderr"));
    const int code = child.wait(seconds(30));
    return {code, ReadWholeFile(dir_.Join("stdout")), ReadWholeFile(dir_.Join("stderr"))};
  }

  std::vector<std::string> WorkFiles() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(work_)) {
      names.push_back(entry.path().filename().string());
    }
    return names;
  }

  test::TempDir dir_;
  fs::path work_;
  std::string script_;
  std::string mark_;
};

TEST_F(SpeedtestCommand, PrintsTheFiveFields) {
  ASSERT_TRUE(WriteWholeFile(script_, kLinuxOutput));
  const FakeScript fake(script_, 0, 0, "");
  const Outcome o = Run({"--dir", work_.string()});
  EXPECT_EQ(o.exitCode, 0) << o.err;
  EXPECT_EQ(o.out, GbkToUtf8("测试节点：Example Net (id 7)\n"
                             "ISP服务商：Example ISP\n"
                             "ping值：12.34ms\n"
                             "下载速度：94.12Mbps(≈11.77MB/s)\n"
                             "上传速度：40.55Mbps(≈5.07MB/s)\n"));
  EXPECT_EQ(o.err, "");  // no spinner: standard error is not a terminal
  EXPECT_EQ(WorkFiles(), std::vector<std::string>{"speedtest"});
}

TEST_F(SpeedtestCommand, UnparseableOutputPrintsTheFailure) {
  ASSERT_TRUE(WriteWholeFile(script_, "[error] Cannot retrieve configuration document (0)\n"));
  const FakeScript fake(script_, 1, 0, "");
  const Outcome o = Run({"--dir", work_.string()});
  EXPECT_EQ(o.exitCode, 1);
  EXPECT_EQ(o.out, "");
  EXPECT_EQ(o.err, "quorvane: " + GbkToUtf8("测试结果未能反馈，请重试！") + "\n");
  EXPECT_EQ(WorkFiles(), std::vector<std::string>{"speedtest"});
}

TEST_F(SpeedtestCommand, MissingProgramIsNamed) {
  fs::remove(work_ / "speedtest");
  const Outcome o = Run({"-d", work_.string()});
  EXPECT_EQ(o.exitCode, 2);
  EXPECT_EQ(o.err, "quorvane: " + GbkToUtf8("依赖文件speedtest不存在！") + " (" +
                       (work_ / "speedtest").string() + ")\n");
  EXPECT_TRUE(WorkFiles().empty());
}

TEST_F(SpeedtestCommand, BadArgumentsAreAUsageError) {
  const Outcome o = Run({"--bogus"});
  EXPECT_EQ(o.exitCode, 2);
  EXPECT_EQ(o.err.rfind("Usage: quorvane speedtest [--dir DIR]\n", 0), 0u);
}

class SpeedtestStop : public SpeedtestCommand, public testing::WithParamInterface<int> {};

// The fake sleeps for a minute; the signal must end it at once and leave no file.
TEST_P(SpeedtestStop, EndsTheProgramAndRemovesTheFile) {
  ASSERT_TRUE(WriteWholeFile(script_, kLinuxOutput));
  const FakeScript fake(script_, 0, 60000, mark_);
  test::ChildProcess child({QV_BINARY, "speedtest", "--dir", work_.string()}, dir_.Join("stdout"),
                           dir_.Join("stderr"));
  ASSERT_TRUE(child.started());
  while (ReadWholeFile(mark_).empty()) ASSERT_EQ(child.wait(std::chrono::milliseconds(20)), -1);
  const int fakePid = TextToInt(ReadWholeFile(mark_));
  child.signal(GetParam());
  EXPECT_EQ(child.wait(seconds(20)), 130);
  EXPECT_NE(kill(fakePid, 0), 0) << "the fake speed test still runs";
  EXPECT_EQ(WorkFiles(), std::vector<std::string>{"speedtest"});
  EXPECT_EQ(ReadWholeFile(dir_.Join("stdout")), "");
  EXPECT_EQ(ReadWholeFile(dir_.Join("stderr")), "quorvane: " + GbkToUtf8("测速已停止。") + "\n");
}

INSTANTIATE_TEST_SUITE_P(Signals, SpeedtestStop, testing::Values(SIGINT, SIGTERM));

}  // namespace
}  // namespace qv
