// The built program in a network namespace of its own (loopback only, needs root), probing
// 127.0.0.1: a standard output that takes nothing or goes away, log files that cannot be
// written, a file size limit.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/text_encoding.h"
#include "session_files.h"
#include "support/temp_dir.h"

extern char** environ;

namespace qv {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr auto kDeadline = 20s;  // generous: a busy machine, two ICMP sockets

// A pipe whose reader does not read and that is already full.
struct FullPipe {
  int fds[2] = {-1, -1};
  FullPipe() {
    if (::pipe2(fds, O_CLOEXEC) != 0) return;
    ::fcntl(fds[1], F_SETFL, O_NONBLOCK);
    const std::string block(4096, 'x');
    while (::write(fds[1], block.data(), block.size()) > 0) {
    }
    ::fcntl(fds[1], F_SETFL, 0);
  }
  ~FullPipe() {
    for (int fd : fds) ::close(fd);
  }
};

// Reads a descriptor to its end on a thread of its own.
class Collector {
 public:
  explicit Collector(int fd)
      : thread_([this, fd] {
          char buffer[4096];
          for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;) text_.append(buffer, n);
          ::close(fd);
        }) {}
  std::string Take() {
    thread_.join();
    return text_;
  }

 private:
  std::string text_;
  std::thread thread_;
};

// quorvane ARGS... (with --dir DIR, 127.0.0.1 as both targets) inside a new network
// namespace whose loopback is up; `prefix` runs it (e.g. prlimit). Standard output and
// error go to the descriptors given (-1: a file in dir).
std::string u8str(std::u8string_view text) { return std::string(text.begin(), text.end()); }

// Runs `command` in a network namespace of its own with loopback up; its output goes to the
// descriptors given, or to DIR/stdout and DIR/stderr.
pid_t SpawnInNamespace(const test::TempDir& dir, const std::vector<std::string>& command,
                       int outFd = -1, int errFd = -1) {
  std::vector<std::string> all = {
      "/usr/bin/unshare", "--net", "/bin/sh", "-c", "ip link set lo up && exec \"$@\"", "sh"};
  all.insert(all.end(), command.begin(), command.end());
  std::vector<char*> argv;
  for (std::string& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  const std::string out = dir.path() + "/stdout", err = dir.path() + "/stderr";
  if (outFd >= 0) {
    posix_spawn_file_actions_adddup2(&actions, outFd, 1);
  } else {
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  }
  if (errFd >= 0) {
    posix_spawn_file_actions_adddup2(&actions, errFd, 2);
  } else {
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  }
  pid_t pid = -1;
  if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

pid_t StartQuorvane(const test::TempDir& dir, std::vector<std::string> args, int outFd, int errFd,
                    std::vector<std::string> prefix = {}) {
  std::vector<std::string> command = prefix;
  command.insert(command.end(), {QV_BINARY, "--dir", dir.path(), "--gateway", "127.0.0.1",
                                 "--outer", "127.0.0.1"});
  command.insert(command.end(), args.begin(), args.end());
  return SpawnInNamespace(dir, command, outFd, errFd);
}

template <typename Condition>
bool WaitFor(Condition condition) {
  for (auto deadline = std::chrono::steady_clock::now() + kDeadline;
       std::chrono::steady_clock::now() < deadline; std::this_thread::sleep_for(20ms)) {
    if (condition()) return true;
  }
  return false;
}

bool WaitForFirstProbe(const test::TempDir& dir) {
  return WaitFor([&] { return GatewayFlow(dir.fsPath()).find("ms\r\n") != std::string::npos; });
}

// The exit status as waitpid gives it, or -1 when the process still runs after the deadline
// (it is killed then).
int WaitForExit(pid_t pid) {
  int status = 0;
  if (WaitFor([&] { return waitpid(pid, &status, WNOHANG) == pid; })) return status;
  kill(pid, SIGKILL);
  waitpid(pid, &status, 0);
  return -1;
}

bool ExitedWith(int status, int code) { return WIFEXITED(status) && WEXITSTATUS(status) == code; }

void ExpectFlowEndsWithStopLine(const test::TempDir& dir) {
  const std::string flow = GatewayFlow(dir.fsPath());
  const std::string stop = "停止网络测试。\r\n";
  ASSERT_GE(flow.size(), stop.size());
  EXPECT_EQ(flow.substr(flow.size() - stop.size()), stop);
}

class Root : public testing::Test {
 protected:
  void SetUp() override {
    if (geteuid() != 0) GTEST_SKIP() << "needs root for a network namespace of its own";
  }
};

class BlockedOutput : public Root, public testing::WithParamInterface<const char*> {};

// Standard output a full pipe that nobody reads: SIGTERM still ends the process, with its
// stop lines in the files and a note of what standard output did not take.
TEST_P(BlockedOutput, AStopEndsTheProcessWhateverItsOutputDoes) {
  test::TempDir dir;
  FullPipe pipe;
  const pid_t pid = StartQuorvane(dir, {GetParam(), "--log"}, pipe.fds[1], -1);
  ASSERT_GT(pid, 0);
  ASSERT_TRUE(WaitForFirstProbe(dir));
  kill(pid, SIGTERM);
  const int status = WaitForExit(pid);
  EXPECT_TRUE(ExitedWith(status, 0)) << "status " << status;
  ExpectFlowEndsWithStopLine(dir);
  EXPECT_NE(Slurp(dir.fsPath() / "stderr")
                .find(" bytes of output dropped (the reader did not take it at the stop)\n"),
            std::string::npos)
      << Slurp(dir.fsPath() / "stderr");
}

INSTANTIATE_TEST_SUITE_P(Modes, BlockedOutput, testing::Values("--plain", "--json"),
                         [](const testing::TestParamInfo<const char*>& info) {
                           return std::string(info.param + 2);
                         });

// `quorvane --json | head -1`: the reader goes away after one line and the session stops.
TEST_F(Root, AJsonReaderThatGoesAwayStopsTheSession) {
  test::TempDir dir;
  int fds[2];
  ASSERT_EQ(::pipe2(fds, O_CLOEXEC), 0);
  const pid_t pid = StartQuorvane(dir, {"--json", "--log"}, fds[1], -1);
  ::close(fds[1]);
  ASSERT_GT(pid, 0);
  std::string first;
  for (char c; first.find('\n') == std::string::npos && ::read(fds[0], &c, 1) == 1;) first += c;
  EXPECT_EQ(first.rfind("{\"event\":\"start\"", 0), 0u) << first;
  ASSERT_TRUE(WaitForFirstProbe(dir));
  ::close(fds[0]);
  const int status = WaitForExit(pid);
  EXPECT_TRUE(ExitedWith(status, 0)) << "status " << status;
  ExpectFlowEndsWithStopLine(dir);
}

// The main thread is waiting to hand standard output a line: in write(1, ...) or in a poll
// without a time-out (which only output waits in; probes wait with one).
bool WaitingToWrite(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/syscall");
  long long number = -1;
  std::string first, second, third;
  if (!(in >> number >> first >> second >> third)) return false;
  if (number == SYS_write) return first == "0x1";
  if (number == SYS_poll) return third == "0xffffffff" || third == "0xffffffffffffffff";
  if (number == SYS_ppoll) return third == "0x0";
  return false;
}

// `quorvane trace` to a full pipe: Ctrl-C ends it while it waits to write a hop's line.
TEST_F(Root, ATraceWaitingForItsReaderHearsCtrlC) {
  test::TempDir dir;
  FullPipe pipe;
  std::vector<std::string> all = {
      "/usr/bin/unshare", "--net", "/bin/sh",  "-c", "ip link set lo up && exec \"$@\"", "sh",
      QV_BINARY,          "trace", "127.0.0.1"};
  std::vector<char*> argv;
  for (std::string& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipe.fds[1], 1);
  pid_t pid = -1;
  ASSERT_EQ(posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ), 0);
  posix_spawn_file_actions_destroy(&actions);
  ASSERT_TRUE(WaitFor([&] { return WaitingToWrite(pid); }));
  kill(pid, SIGINT);
  const int status = WaitForExit(pid);
  EXPECT_TRUE(ExitedWith(status, 130)) << "status " << status;
}

// On a terminal the live screen names the line's state (here a pseudo-terminal of script(1)).
TEST_F(Root, TheLiveScreenSaysHowTheLineStands) {
  test::TempDir dir;
  const std::string command = std::string(QV_BINARY) + " --dir " + dir.path() +
                              " --gateway 127.0.0.1 --outer 127.0.0.1 --count 3";
  const pid_t pid = SpawnInNamespace(dir, {"/usr/bin/script", "-qfec", command, "/dev/null"});
  ASSERT_GT(pid, 0);
  const int status = WaitForExit(pid);
  EXPECT_TRUE(ExitedWith(status, 0)) << "status " << status;
  const std::string screen = Slurp(dir.fsPath() / "stdout");
  EXPECT_NE(screen.find(u8str(u8"诊断: 外网正常")), std::string::npos) << screen;
}

constexpr char kWarning[] =
    "quorvane: writing the log files failed (is the disk full?); they miss lines from then on\n";

struct LoggingFailureCase {
  const char* mode;
  const char* shown;  // the start of the line that says so on standard output
};

// Standard error ends with the warning, given once (a note of the machine's limits may come
// before it).
void ExpectWarnedOnceAtTheEnd(const std::string& errors) {
  EXPECT_TRUE(errors.ends_with(kWarning)) << errors;
  EXPECT_EQ(errors.find(kWarning), errors.rfind(kWarning)) << errors;
}

void PrintTo(const LoggingFailureCase& c, std::ostream* out) { *out << c.mode; }

class LoggingFailure : public Root, public testing::WithParamInterface<LoggingFailureCase> {};

// `log` is a file, so no log directory can be made: the output says so, standard error
// says so at the end, and the exit code is 3.
TEST_P(LoggingFailure, IsShownAndGivesItsExitCode) {
  test::TempDir dir;
  std::ofstream(dir.fsPath() / "log") << "not a directory";
  const pid_t pid = StartQuorvane(dir, {GetParam().mode, "--log", "--count", "2"}, -1, -1);
  ASSERT_GT(pid, 0);
  const int status = WaitForExit(pid);
  EXPECT_TRUE(ExitedWith(status, 3)) << "status " << status;
  const std::string text = Slurp(dir.fsPath() / "stdout");
  EXPECT_NE(("\n" + text).find("\n" + std::string(GetParam().shown)), std::string::npos) << text;
  ExpectWarnedOnceAtTheEnd(Slurp(dir.fsPath() / "stderr"));
  EXPECT_EQ(Slurp(dir.fsPath() / "log"), "not a directory");
}

INSTANTIATE_TEST_SUITE_P(
    Modes, LoggingFailure,
    testing::Values(LoggingFailureCase{"--plain",
                                       "! writing the log files failed (is the disk full?); "
                                       "they miss lines from then on\n"},
                    LoggingFailureCase{"--json", "{\"event\":\"logging_failed\",\"time\":\""}),
    [](const testing::TestParamInfo<LoggingFailureCase>& info) {
      return std::string(info.param.mode + 2);
    });

std::vector<std::string> CrLfLines(const std::string& text) {
  std::vector<std::string> lines;
  for (size_t at = 0, end; (end = text.find("\r\n", at)) != std::string::npos; at = end + 2) {
    lines.push_back(text.substr(at, end - at));
  }
  return lines;
}

bool IsWholeFlowLine(const std::string& line) {
  if (line == "开始进行测试..." || line == "停止网络测试。") return true;
  const std::string reply = "    响应时间：", failure = "    超时或出现故障";
  return line.size() > 19 + reply.size() && line[4] == '-' && line[13] == ':' &&
         (line.substr(19) == failure ||
          (line.compare(19, reply.size(), reply) == 0 && line.ends_with("ms")));
}

// A file size limit (prlimit --fsize) is a full disk: the files keep whole lines, the
// session runs to its end with its stop lines and report, and logging failed is told.
TEST_F(Root, AFileSizeLimitIsAFullDisk) {
  test::TempDir dir;
  int out[2], err[2];
  ASSERT_EQ(::pipe2(out, O_CLOEXEC), 0);
  ASSERT_EQ(::pipe2(err, O_CLOEXEC), 0);
  const pid_t pid = StartQuorvane(dir, {"--plain", "--log", "--count", "10"}, out[1], err[1],
                                  {"/usr/bin/prlimit", "--fsize=300"});
  ::close(out[1]);
  ::close(err[1]);
  Collector output(out[0]), errors(err[0]);
  ASSERT_GT(pid, 0);
  const int status = WaitForExit(pid);
  const std::string text = output.Take();
  EXPECT_TRUE(ExitedWith(status, 3)) << "status " << status;
  EXPECT_NE(text.find(GbkToUtf8("\n[IP]   停止网络测试。\n")), std::string::npos) << text;
  EXPECT_NE(text.find(GbkToUtf8("\n[外网] 停止网络测试。\n")), std::string::npos) << text;
  EXPECT_NE(text.find(GbkToUtf8("\n== 记录列表 ==\n")), std::string::npos) << text;
  ExpectWarnedOnceAtTheEnd(errors.Take());
  const std::string flow = GatewayFlow(dir.fsPath());
  ASSERT_GE(flow.size(), 2u);
  EXPECT_LE(flow.size(), 300u);
  EXPECT_EQ(flow.substr(flow.size() - 2), "\r\n");
  const std::vector<std::string> lines = CrLfLines(flow);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.front(), "开始进行测试...");
  for (const std::string& line : lines) EXPECT_TRUE(IsWholeFlowLine(line)) << line;
}

// --report that cannot write its page (no log directory to report on; a page over the file
// size limit) ends the session with exit 1, the code `quorvane report` gives for a page not
// written, and says why; no cut-off page is left in log/.
TEST_F(Root, AReportThatCannotBeWrittenGivesExitOne) {
  struct Case {
    const char* name;
    std::vector<std::string> args;
    std::vector<std::string> prefix;
    std::string said;  // on standard error (--plain) or in the report event (--json)
  } cases[] = {
      {"no log", {"--no-log"}, {}, GbkToUtf8("没有日志目录，不能生成报告（需要 --log）")},
      {"size limit", {"--log"}, {"/usr/bin/prlimit", "--fsize=8192"}, GbkToUtf8("报告未能写完")},
  };
  for (const Case& c : cases) {
    for (const char* mode : {"--plain", "--json"}) {
      SCOPED_TRACE(std::string(c.name) + " " + mode);
      test::TempDir dir;
      std::vector<std::string> args = {mode, "--report", "--count", "2"};
      args.insert(args.end(), c.args.begin(), c.args.end());
      const pid_t pid = StartQuorvane(dir, args, -1, -1, c.prefix);
      ASSERT_GT(pid, 0);
      const int status = WaitForExit(pid);
      EXPECT_TRUE(ExitedWith(status, 1)) << "status " << status;
      const std::string shown =
          Slurp(dir.fsPath() / (std::string_view(mode) == "--json" ? "stdout" : "stderr"));
      EXPECT_NE(shown.find(c.said), std::string::npos) << shown;
      if (std::string_view(mode) == "--json") {
        EXPECT_NE(shown.find("{\"event\":\"report\",\"path\":null,\"error\":"), std::string::npos);
      }
      if (fs::exists(dir.fsPath() / "log")) {
        for (const auto& entry : fs::directory_iterator(dir.fsPath() / "log")) {
          EXPECT_NE(entry.path().extension(), ".html") << entry.path();
        }
      }
    }
  }
}

}  // namespace
}  // namespace qv
