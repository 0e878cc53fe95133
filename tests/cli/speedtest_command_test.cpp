// `quorvane speedtest` end to end with the fake speed test program in the directory.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/fs.h"
#include "platform/text_encoding.h"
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

  // `prefix` runs before quorvane (e.g. a change of user).
  Outcome Run(std::vector<std::string> args, std::vector<std::string> prefix = {}) {
    args.insert(args.begin(), {QV_BINARY, "speedtest"});
    args.insert(args.begin(), prefix.begin(), prefix.end());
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

// The result comes first; megabytes of output behind it are not read (only the first MiB
// is), so the result is shown at once.
TEST_F(SpeedtestCommand, MegabytesBehindTheResultAreNotWaitedFor) {
  std::string output = kLinuxOutput;
  while (output.size() < 8 * 1024 * 1024) output += "y y y y y y y y y y y y y y y y\n";
  ASSERT_TRUE(WriteWholeFile(script_, output));
  const FakeScript fake(script_, 0, 0, "");
  const Outcome o = Run({"--dir", work_.string()});
  EXPECT_EQ(o.exitCode, 0) << o.err;
  EXPECT_EQ(o.out.rfind(GbkToUtf8("测试节点：Example Net (id 7)\n"), 0), 0u) << o.out;
  EXPECT_EQ(WorkFiles(), std::vector<std::string>{"speedtest"});
}

// What the program prints is shown, never obeyed: no title change, no cleared screen.
TEST_F(SpeedtestCommand, ControlCharactersInTheOutputAreShown) {
  std::string output = kLinuxOutput;
  output.replace(output.find("Example Net"), 11, "\x1b]0;PWNED\x07\x1b[2JEvil");
  ASSERT_TRUE(WriteWholeFile(script_, output));
  const FakeScript fake(script_, 0, 0, "");
  const Outcome o = Run({"--dir", work_.string()});
  EXPECT_EQ(o.exitCode, 0) << o.err;
  EXPECT_EQ(o.out.substr(0, o.out.find('\n') + 1),
            GbkToUtf8("测试节点：^[]0;PWNED^G^[[2JEvil (id 7)\n"));
}

// Standard output appended to a log that has reached the file size limit (cron's
// `ulimit -f N; quorvane speedtest >>speed.log`): the command neither dies of SIGXFSZ nor
// leaves half a line in the log; it says that the result was not written (exit 1).
TEST_F(SpeedtestCommand, AResultThatStandardOutputCannotTakeIsAFailure) {
  ASSERT_TRUE(WriteWholeFile(script_, kLinuxOutput));
  const FakeScript fake(script_, 0, 0, "");
  const std::string log = dir_.Join("speed.log");
  for (size_t room : {size_t{0}, size_t{40}}) {
    SCOPED_TRACE(room);
    std::string earlier;
    while (earlier.size() < 4096 - room) earlier += "an earlier result\n";
    earlier.resize(4096 - room - 1);
    earlier += "\n";
    ASSERT_TRUE(WriteWholeFile(log, earlier));
    const Outcome o =
        Run({"--dir", work_.string()},
            {"/bin/sh", "-c", "exec /usr/bin/prlimit --fsize=4096 \"$@\" >>\"$0\"", log});
    EXPECT_EQ(o.exitCode, 1) << o.err;
    EXPECT_EQ(o.err, "quorvane: cannot write the result to standard output: File too large\n");
    const std::string after = ReadWholeFile(log);
    EXPECT_EQ(after.substr(0, earlier.size()), earlier);
    EXPECT_LE(after.size(), 4096u);
    EXPECT_EQ(after.back(), '\n') << "a torn line at the end";
    EXPECT_EQ(WorkFiles(), std::vector<std::string>{"speedtest"});
  }
}

// A link planted at DIR/speedtest.txt would have the output overwrite what it points to.
TEST_F(SpeedtestCommand, ALinkAtTheOutputFileIsRefusedAndLeftAlone) {
  const std::string victim = dir_.Join("victim");
  ASSERT_TRUE(WriteWholeFile(victim, "precious"));
  fs::create_symlink(victim, work_ / "speedtest.txt");
  ASSERT_TRUE(WriteWholeFile(script_, kLinuxOutput));
  const FakeScript fake(script_, 0, 0, mark_);
  const Outcome o = Run({"--dir", work_.string()});
  EXPECT_EQ(o.exitCode, 2);
  EXPECT_EQ(o.out, "");
  EXPECT_EQ(o.err, "quorvane: cannot write the output file " + (work_ / "speedtest.txt").string() +
                       ": it is a symbolic link, which is not followed\n");
  EXPECT_EQ(ReadWholeFile(victim), "precious");
  EXPECT_TRUE(fs::is_symlink(work_ / "speedtest.txt"));
  EXPECT_FALSE(fs::exists(mark_)) << "the program ran";
}

// A FIFO there has no reader: opening it for the output must neither wait nor be taken.
TEST_F(SpeedtestCommand, AFifoAtTheOutputFileIsRefusedWithoutWaiting) {
  const fs::path fifo = work_ / "speedtest.txt";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0666), 0);
  ASSERT_TRUE(WriteWholeFile(script_, kLinuxOutput));
  const FakeScript fake(script_, 0, 0, mark_);
  const Outcome o = Run({"--dir", work_.string()});
  // A writer left waiting for a reader (the old way) is let go, so nothing outlives the test.
  const int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  if (reader >= 0) close(reader);
  EXPECT_EQ(o.exitCode, 2);
  EXPECT_EQ(o.err, "quorvane: cannot write the output file " + fifo.string() +
                       ": it is not a regular file\n");
  EXPECT_TRUE(fs::is_fifo(fifo));
  EXPECT_FALSE(fs::exists(mark_)) << "the program ran";
}

// A directory the user cannot write is named as the problem, not the program.
TEST_F(SpeedtestCommand, AnUnwritableDirectoryIsBlamed) {
  fs::permissions(work_, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                  fs::perm_options::remove);
  ASSERT_TRUE(WriteWholeFile(script_, kLinuxOutput));
  const FakeScript fake(script_, 0, 0, "");
  // Root may write anywhere: the command runs as nobody then.
  std::vector<std::string> asUser;
  if (geteuid() == 0) {
    asUser = {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"};
  }
  const Outcome o = Run({"--dir", work_.string()}, asUser);
  fs::permissions(work_, fs::perms::owner_write, fs::perm_options::add);
  EXPECT_EQ(o.exitCode, 2);
  EXPECT_EQ(o.err, "quorvane: cannot write the output file " + (work_ / "speedtest.txt").string() +
                       ": " + strerror(EACCES) + "\n");
}

// A name GBK cannot hold would be looked up as another name; it is refused as such.
TEST_F(SpeedtestCommand, ADirectoryNameOutsideGbkIsRefused) {
  const std::string name = "\xF0\x9F\x98\x80\x1b[2J";
  fs::create_directory(dir_.fsPath() / name);
  fs::copy_file(test::FakeProgramPath(), dir_.fsPath() / name / "speedtest");
  ASSERT_TRUE(WriteWholeFile(script_, kLinuxOutput));
  const FakeScript fake(script_, 0, 0, mark_);
  const std::string shown = dir_.path() + "/\xF0\x9F\x98\x80^[[2J";
  const Outcome o = Run({"--dir", dir_.path() + "/" + name});
  EXPECT_EQ(o.exitCode, 2);
  EXPECT_EQ(o.err, "quorvane speedtest: invalid value '" + shown +
                       "' for --dir: a directory whose name GBK can write\n");
  EXPECT_FALSE(fs::exists(mark_)) << "the program ran";
}

// Runs a test body with the current directory changed, and gives the old one back.
class CurrentDirectory {
 public:
  explicit CurrentDirectory(const fs::path& path) : previous_(fs::current_path()) {
    fs::current_path(path);
  }
  ~CurrentDirectory() { fs::current_path(previous_); }

 private:
  fs::path previous_;
};

// Runs a test body with PATH searched first in `directory`.
class PathFirst {
 public:
  explicit PathFirst(const std::string& directory) : previous_(getenv("PATH")) {
    setenv("PATH", (directory + ":" + previous_).c_str(), 1);
  }
  ~PathFirst() { setenv("PATH", previous_.c_str(), 1); }

 private:
  std::string previous_;
};

// `--dir ""` is the current directory: the speedtest checked there is the one that runs,
// never one found along PATH.
TEST_F(SpeedtestCommand, AnEmptyDirectoryRunsTheCheckedProgramNotOneOnPath) {
  fs::create_directory(dir_.fsPath() / "bin");
  const std::string impostor = dir_.Join("bin/speedtest");
  const std::string ran = dir_.Join("impostor-ran");
  ASSERT_TRUE(WriteWholeFile(impostor, "#!/bin/sh\ntouch " + ran + "\n"));
  fs::permissions(impostor, fs::perms::owner_exec, fs::perm_options::add);
  ASSERT_TRUE(WriteWholeFile(script_, kLinuxOutput));
  const FakeScript fake(script_, 0, 0, "");
  const PathFirst path(dir_.Join("bin"));
  const CurrentDirectory here(work_);
  const Outcome o = Run({"--dir", ""});
  EXPECT_EQ(o.exitCode, 0) << o.err;
  EXPECT_EQ(o.out.rfind(GbkToUtf8("测试节点：Example Net (id 7)\n"), 0), 0u) << o.out;
  EXPECT_FALSE(fs::exists(ran));
  EXPECT_EQ(WorkFiles(), std::vector<std::string>{"speedtest"});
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
