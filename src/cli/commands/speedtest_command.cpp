#include "cli/commands/speedtest_command.h"

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <string>
#include <string_view>
#include <utility>

#include "cli/command_args.h"
#include "cli/output_channel.h"
#include "cli/signal_mask.h"
#include "cli/stop_signals.h"
#include "cli/visible_text.h"
#include "platform/child_process.h"
#include "platform/fs.h"
#include "platform/text_encoding.h"
#include "speed/speed_result.h"
#include "speed/speed_runner.h"
#include "util/conversions.h"

namespace qv::cli {
namespace {

// The Linux program has no ".exe"; the output file keeps the Windows program's name.
constexpr std::string_view kProgramName = "speedtest";
constexpr std::string_view kProgramMissingText = "依赖文件speedtest不存在！";
constexpr std::string_view kStoppedText = "测速已停止。";

constexpr int kNoResult = 1;
constexpr int kUsageError = 2;
constexpr int kStopped = 130;

constexpr std::string_view kUsage =
    "Usage: quorvane speedtest [--dir DIR]\n"
    "Runs the speed test program DIR/speedtest (default DIR: the current directory) in DIR,\n"
    "its output captured in DIR/speedtest.txt (removed afterwards), and prints the test\n"
    "server, provider, latency, download and upload speed. Ctrl-C stops it.\n"
    "Run DIR/speedtest once yourself first if it asks you to accept its terms.\n";

void Say(std::string_view gbk) { std::fprintf(stderr, "quorvane: %s\n", GbkToUtf8(gbk).c_str()); }

struct SpeedtestOptions {
  std::string directory = ".";  // GBK
  bool help = false;
  bool usage = false;  // the arguments do not fit: show the usage
  std::string error;   // UTF-8: a value that cannot be taken
};

// Paths are GBK inside; a name GBK cannot hold would name another directory, where the
// program would not be found.
SpeedtestOptions ParseSpeedtestOptions(int argc, char* argv[]) {
  static constexpr ArgOption kOptions[] = {{"dir", 'd', true}, {"help", 'h', false}};
  SpeedtestOptions o;
  const auto unfit = [&o](auto&&) {
    o.usage = true;
    return std::string("usage");  // ends the reading; the usage says the rest
  };
  const std::string error =
      ReadArguments(argc, argv, kOptions,
                    {[&o](int code, const char* value) {
                       if (code == 'h') {
                         o.help = true;
                       } else if (auto directory = GbkPath(value)) {
                         o.directory = std::move(*directory);
                       } else {
                         return "invalid value '" + std::string(value) +
                                "' for --dir: a directory whose name GBK can write";
                       }
                       return std::string();
                     },
                     unfit, unfit});
  if (!o.usage) o.error = error;
  return o;
}

// The captured output file is removed on every way out, as the batch run removes its files.
class OutputFile {
 public:
  explicit OutputFile(std::string path) : path_(std::move(path)) {}
  ~OutputFile() {
    if (!path_.empty()) RemoveFile(path_);
  }
  // What stands at the path was refused, not made here: it stays.
  void Leave() { path_.clear(); }
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// One line on standard error, redrawn in place while the program runs.
class Spinner {
 public:
  Spinner() : shown_(isatty(STDERR_FILENO) == 1) {}
  ~Spinner() {
    if (shown_) std::fputs("\r\033[K", stderr);
  }
  Spinner(const Spinner&) = delete;
  Spinner& operator=(const Spinner&) = delete;

  void Tick() {
    if (!shown_) return;
    static constexpr char kFrames[] = {'|', '/', '-', '\\'};
    const auto seconds =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - start_);
    const std::string line = std::string(1, kFrames[frame_++ % 4]) + " " + SpeedBusyCaption(0) +
                             " " + IntText(static_cast<int32_t>(seconds.count())) + "秒";
    std::fprintf(stderr, "\r\033[K%s", GbkToUtf8(line).c_str());
    std::fflush(stderr);
  }

 private:
  bool shown_;
  size_t frame_ = 0;
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

// Waits for the program while the spinner turns; false when a stop request ended it.
bool WaitWhileSpinning(ChildProcess& child, const std::atomic<bool>& stopRequested) {
  Spinner spinner;
  while (!child.Wait(std::chrono::milliseconds(100))) {
    if (stopRequested.load()) {
      child.Terminate();
      return false;
    }
    spinner.Tick();
  }
  return true;
}

// A Linux program writes UTF-8 with LF line ends; the parser reads GBK pieces between CR LF.
SpeedResult ParseCaptured(std::string_view captured) {
  return ParseSpeedOutput(CrLfLineEnds(Utf8ToGbk(BytesToText(captured))));
}

// Control characters in the program's output are shown, not obeyed by the terminal. A
// result that standard output did not take (a full disk, a size limit, a closed pipe) is no
// result delivered: said, and what a file took of it cut back to whole lines.
int PrintResult(const SpeedResult& r) {
  if (!r.ok()) {
    Say(r.failure);
    return kNoResult;
  }
  const std::string* fields[] = {&r.server, &r.provider, &r.latency, &r.download, &r.upload};
  std::string text;
  for (size_t i = 0; i < kSpeedFieldLabels.size(); ++i) {
    const std::string line = std::string(kSpeedFieldLabels[i]) + VisibleGbk(*fields[i]);
    text += GbkToUtf8(line) + "\n";
  }
  OutputChannel out(STDOUT_FILENO);
  if (out.Write(text) != OutputChannel::Outcome::Written) {
    const std::string reason = out.lost() ? "it was closed" : out.dropReason();
    Say("cannot write the result to standard output: " + Utf8ToGbk(reason));
    return kNoResult;
  }
  return 0;
}

// Why the start failed, blaming the output file's directory or the program.
void SayStartFailure(const StartOutcome& outcome, const std::string& program,
                     const std::string& outputPath) {
  if (outcome.failure == StartOutcome::Failure::Output) {
    Say("cannot write the output file " + VisibleGbk(outputPath) + ": " +
        Utf8ToGbk(outcome.reason));
  } else {
    Say("cannot run " + VisibleGbk(program));
  }
}

}  // namespace

// There is no batch file here: the program is started directly, in its directory, with its
// standard output opened onto the file, which is what the batch file's three commands do.
// A shell script would hand the directory's name to /bin/sh; nothing here ever does.
int RunSpeedtestCommand(int argc, char* argv[]) {
  const SpeedtestOptions o = ParseSpeedtestOptions(argc, argv);
  if (o.usage) return std::fputs(kUsage.data(), stderr), kUsageError;
  if (!o.error.empty()) {
    std::fprintf(stderr, "quorvane speedtest: %s\n", VisibleUtf8(o.error).c_str());
    return kUsageError;
  }
  if (o.help) return std::fputs(kUsage.data(), stdout), 0;
  const std::string program = JoinPath(o.directory, kProgramName);
  if (!FileExists(program)) {
    Say(std::string(kProgramMissingText) + " (" + VisibleGbk(program) + ")");
    return kUsageError;
  }
  IgnoreFileSizeSignal();
  std::atomic<bool> stopRequested = false;
  const StopSignals signals([&stopRequested] { stopRequested = true; });
  OutputFile output(SpeedBasePath(o.directory));
  ChildProcess child;
  if (const StartOutcome started = child.Start({program}, o.directory, output.path()); !started) {
    SayStartFailure(started, program, output.path());
    if (started.failure == StartOutcome::Failure::Output) output.Leave();
    return kUsageError;
  }
  if (!WaitWhileSpinning(child, stopRequested)) {
    Say(kStoppedText);
    return kStopped;
  }
  // The read is bounded and the parse linear, so they end soon whatever the program wrote;
  // a stop that came meanwhile is heard before anything is printed.
  const SpeedResult result = ParseCaptured(ReadFileStart(output.path(), kSpeedOutputLimit));
  if (stopRequested.load()) {
    Say(kStoppedText);
    return kStopped;
  }
  return PrintResult(result);
}

}  // namespace qv::cli
