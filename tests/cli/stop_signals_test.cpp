// The built program against 127.0.0.1: every way the outside ends a session (a signal, a
// standard output that is gone) writes the stop lines, as Ctrl-C does.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/icmp.h"
#include "session_files.h"
#include "support/temp_dir.h"

extern char** environ;

namespace qv {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// quorvane probing loopback with logging on; standard output goes to `stdoutFd`.
pid_t StartQuorvane(const test::TempDir& dir, int stdoutFd) {
  std::vector<std::string> args = {QV_BINARY,   "--dir",     dir.path(), "--plain",  "--log",
                                   "--gateway", "127.0.0.1", "--outer",  "127.0.0.1"};
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, stdoutFd, 1);
  const std::string err = dir.path() + "/stderr";
  posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  pid_t pid = -1;
  if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

// Waits until the session has written its first probe line.
bool WaitForFirstProbe(const test::TempDir& dir) {
  for (auto deadline = std::chrono::steady_clock::now() + 10s;
       std::chrono::steady_clock::now() < deadline; std::this_thread::sleep_for(20ms)) {
    if (GatewayFlow(dir.fsPath()).find("ms\r\n") != std::string::npos) return true;
  }
  return false;
}

// The exit status as waitpid gives it, or -1 when the process is still running after 10 s
// (it is killed then).
int WaitForExit(pid_t pid) {
  int status = 0;
  for (auto deadline = std::chrono::steady_clock::now() + 10s;
       std::chrono::steady_clock::now() < deadline; std::this_thread::sleep_for(10ms)) {
    if (waitpid(pid, &status, WNOHANG) == pid) return status;
  }
  kill(pid, SIGKILL);
  waitpid(pid, &status, 0);
  return -1;
}

void ExpectStoppedCleanly(const test::TempDir& dir, int status) {
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
  const std::string flow = GatewayFlow(dir.fsPath());
  const std::string stop = "停止网络测试。\r\n";
  ASSERT_GE(flow.size(), stop.size());
  EXPECT_EQ(flow.substr(flow.size() - stop.size()), stop);
}

class StopSignal : public testing::TestWithParam<int> {};

TEST_P(StopSignal, EndsTheSessionWithItsStopLines) {
  if (!IcmpUnavailableReason().empty()) GTEST_SKIP() << "no permission to send ICMP";
  test::TempDir dir;
  const int out = ::open((dir.path() + "/stdout").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  const pid_t pid = StartQuorvane(dir, out);
  ::close(out);
  ASSERT_GT(pid, 0);
  ASSERT_TRUE(WaitForFirstProbe(dir));
  kill(pid, GetParam());
  ExpectStoppedCleanly(dir, WaitForExit(pid));
}

INSTANTIATE_TEST_SUITE_P(Signals, StopSignal,
                         testing::Values(SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE),
                         [](const testing::TestParamInfo<int>& info) {
                           return std::string(sigabbrev_np(info.param));
                         });

// `quorvane | head -1`: the reader goes away, and the session stops as if by Ctrl-C.
TEST(StopSignals, AClosedStandardOutputEndsTheSessionWithItsStopLines) {
  if (!IcmpUnavailableReason().empty()) GTEST_SKIP() << "no permission to send ICMP";
  test::TempDir dir;
  int pipeFds[2];
  ASSERT_EQ(::pipe2(pipeFds, O_CLOEXEC), 0);
  const pid_t pid = StartQuorvane(dir, pipeFds[1]);
  ::close(pipeFds[1]);
  ASSERT_GT(pid, 0);
  ASSERT_TRUE(WaitForFirstProbe(dir));
  ::close(pipeFds[0]);
  ExpectStoppedCleanly(dir, WaitForExit(pid));
}

}  // namespace
}  // namespace qv
