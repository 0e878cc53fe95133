#include "cli/screen/terminal_view.h"

#include <sys/ioctl.h>

#include <algorithm>

#include "cli/screen/latency_graph.h"
#include "cli/screen/statistics_text.h"
#include "cli/signal_mask.h"
#include "cli/visible_text.h"
#include "core/diagnosis_text.h"
#include "platform/text_encoding.h"
#include "util/text_ops.h"

namespace qv::cli {
namespace {

inline constexpr size_t kRecentLogLines = 20;
inline constexpr int kFixedScreenRows =
    25;  // title, diagnosis and both targets without their log lines
inline constexpr int kGraphMargin = 18;  // the indent and "  峰值:NNNNNms" beside the graph
// The alternate screen, no cursor, and no line wrap: a line wider than the terminal is cut,
// so that every line stays on its own row, where the redraw of changed lines expects it.
inline constexpr std::string_view kEnterScreen = "\x1b[?1049h\x1b[?25l\x1b[?7l";
inline constexpr std::string_view kLeaveScreen = "\x1b[?7h\x1b[?25h\x1b[?1049l";
inline constexpr size_t kMaxPendingLines = 4096;  // plain lines kept for a stuck terminal
inline constexpr std::string_view kReset = "\x1b[0m";

// Log box text arrives as it is appended to an edit box: lines separated by CR LF.
std::string StripLeadingBreak(std::string_view text) {
  return std::string(text.substr(0, 2) == "\r\n" ? text.substr(2) : text);
}

std::string ForTerminal(std::string_view gbk) { return GbkToUtf8(ReplaceAll(gbk, "\r\n", "\n")); }

// The live screen's line and the plain output's line once logging has failed (GBK).
std::string LoggingFailedLine() { return Utf8ToGbk("! " + std::string(kLoggingFailedWarning)); }

// Log lines per target that fit on the screen below everything else.
size_t LogLinesThatFit(int fd, int otherRows = 0) {
  winsize size{};
  if (ioctl(fd, TIOCGWINSZ, &size) != 0 || size.ws_row == 0) return 3;
  return static_cast<size_t>(std::clamp((size.ws_row - kFixedScreenRows - otherRows) / 2, 1,
                                        static_cast<int>(kRecentLogLines)));
}

int ColumnsOf(int fd) {
  winsize size{};
  if (ioctl(fd, TIOCGWINSZ, &size) != 0 || size.ws_col == 0) return 80;
  return size.ws_col;
}

}  // namespace

std::string_view ColourCode(LatencyColour colour) {
  switch (colour) {
    case LatencyColour::Failure:
      return "\x1b[97;40m";  // white on black
    case LatencyColour::Fast:
      return "\x1b[30;102m";  // black on green
    case LatencyColour::Medium:
      return "\x1b[30;106m";  // black on cyan
    case LatencyColour::Slowish:
      return "\x1b[30;103m";  // black on yellow
    case LatencyColour::Slow:
      break;
  }
  return "\x1b[97;41m";  // white on red
}

TerminalView::TerminalView(OutputChannel& out, ViewMode mode, bool colour,
                           const std::array<std::string, 2>& addresses)
    : out_(out), mode_(mode), colour_(colour) {
  for (ProbeTarget target : kProbeTargets) {
    targets_[Index(target)].address = VisibleGbk(addresses[Index(target)]);
    targets_[Index(target)].caption = TextsOf(target).baseCaption;
  }
  const StopSignalsBlockedHere blocked;  // the thread is born with them blocked
  writer_ = std::jthread([this] { WriteUntilFinished(); });
}

TerminalView::~TerminalView() { Finish(); }

void TerminalView::Finish() {
  {
    std::lock_guard guard(mutex_);
    finishing_ = true;
  }
  changed_.notify_one();
  if (writer_.joinable()) writer_.join();
}

void TerminalView::OnOutputLost(std::function<void()> onLost) {
  std::lock_guard guard(mutex_);
  onOutputLost_ = std::move(onLost);
}

// Stop signals go to the thread that waits for them, never to this one.
void TerminalView::WriteUntilFinished() {
  bool lost = false;
  if (mode_ == ViewMode::Live) {
    lost = !Write(kEnterScreen);
    live_ = !lost;
  }
  for (bool finishing = false; !finishing;) {
    std::string text;
    {
      std::unique_lock lock(mutex_);
      changed_.wait(lock, [this] { return dirty_ || finishing_; });
      finishing = finishing_;
      text = TakeOutput();
    }
    if (finishing && live_) text += kLeaveScreen;
    if (lost || Write(text)) continue;
    lost = true;
    std::function<void()> onLost;
    {
      std::lock_guard guard(mutex_);
      onLost = onOutputLost_;
    }
    if (onLost) onLost();
  }
}

// Text the terminal did not take in time is dropped by the channel, which counts it.
bool TerminalView::Write(std::string_view text) {
  return out_.Write(text) != OutputChannel::Outcome::Lost;
}

TargetPicture TerminalView::Picture(ProbeTarget target) {
  std::lock_guard guard(mutex_);
  return targets_[Index(target)];
}

void TerminalView::ShowProbe(ProbeUpdate u) {
  {
    std::lock_guard guard(mutex_);
    TargetPicture& p = targets_[Index(u.target)];
    p.counts[static_cast<size_t>(u.bucket) - 1] = std::move(u.bucketCount);
    p.floatLabel = std::move(u.floatLabel);
    p.floatColour = u.colour;
    p.analysis = std::move(u.analysis);
    p.caption = std::move(u.caption);
    AddLogLine(u.target, u.logText);
    for (EpisodeKind kind : kEpisodeKinds) {
      if (u.enableRecordButtons[Index(kind)]) p.recordButtons[Index(kind)] = true;
    }
  }
  changed_.notify_one();
}

void TerminalView::ClearTarget(ProbeTarget t) {
  std::lock_guard guard(mutex_);
  TargetPicture& p = targets_[Index(t)];
  TargetPicture fresh;
  fresh.address = std::move(p.address);
  fresh.caption = TextsOf(t).baseCaption;
  p = std::move(fresh);
  dirty_ = true;
}

void TerminalView::AppendLog(ProbeTarget t, std::string_view text) {
  {
    std::lock_guard guard(mutex_);
    AddLogLine(t, text);
  }
  changed_.notify_one();
}

void TerminalView::EnableRecordButton(ProbeTarget t, EpisodeKind kind) {
  std::lock_guard guard(mutex_);
  targets_[Index(t)].recordButtons[Index(kind)] = true;
}

void TerminalView::WorkersEnded() {
  {
    std::lock_guard guard(mutex_);
    workersEnded_ = true;
  }
  ended_.notify_all();
}

void TerminalView::LoggingFailed() {
  {
    std::lock_guard guard(mutex_);
    loggingFailed_ = true;
    if (mode_ == ViewMode::Plain) pendingLines_.push_back(LoggingFailedLine());
    dirty_ = true;
  }
  changed_.notify_one();
}

bool TerminalView::loggingHasFailed() {
  std::lock_guard guard(mutex_);
  return loggingFailed_;
}

void TerminalView::AddLogLine(ProbeTarget t, std::string_view text) {
  const std::string line = StripLeadingBreak(text);
  auto& recent = targets_[Index(t)].recentLog;
  recent.push_back(line);
  if (recent.size() > kRecentLogLines) recent.pop_front();
  if (mode_ == ViewMode::Plain) {
    pendingLines_.push_back(std::string(t == ProbeTarget::Gateway ? "[IP]   " : "[外网] ") + line);
    if (pendingLines_.size() > kMaxPendingLines) {
      pendingLines_.pop_front();
      ++droppedLines_;
    }
  }
  dirty_ = true;
}

void TerminalView::RunUntilWorkersEnded() {
  std::unique_lock lock(mutex_);
  ended_.wait(lock, [this] { return workersEnded_; });
}

std::string TerminalView::TakeOutput() {
  std::string text;
  if (!dirty_) return text;
  dirty_ = false;
  if (mode_ == ViewMode::Plain) {
    if (droppedLines_ > 0) {
      text =
          "(" + std::to_string(droppedLines_) + " lines dropped: the terminal did not take them)\n";
      droppedLines_ = 0;
    }
    for (const std::string& line : pendingLines_) text += ForTerminal(line) + "\n";
    pendingLines_.clear();
  } else if (live_) {
    text = RenderScreen();
  }
  return text;
}

std::string TerminalView::RenderTarget(const TargetPicture& p, size_t logLines) const {
  std::string text = p.caption + "    [" + p.address + "]\r\n" + BucketReportText(p.counts) +
                     "\r\n" + (p.analysis.empty() ? "\r\n" : p.analysis) + "\r\n";
  std::string label = p.floatLabel.empty() ? "  --" : p.floatLabel;
  if (colour_ && p.floatColour) {
    label = std::string(ColourCode(*p.floatColour)) + " " + label + " " + std::string(kReset);
  }
  text += "最近一次: " + label + "\r\n";
  const size_t skipped = p.recentLog.size() - std::min(logLines, p.recentLog.size());
  for (size_t i = skipped; i < p.recentLog.size(); ++i) text += "  " + p.recentLog[i] + "\r\n";
  return text;
}

// Two lines: the statistics, and the latency graph across the terminal with its scale.
std::string TerminalView::RenderFigures(const TargetFigures& f, int columns) const {
  const size_t graphColumns = static_cast<size_t>(std::max(columns - kGraphMargin, 10));
  return "  " + StatisticsLine(f.rtt) + "\r\n  " + LatencyGraph(f.recent, graphColumns, colour_) +
         "  峰值:" + std::to_string(GraphScaleMs(f.recent, graphColumns)) + "ms\r\n";
}

// Only the lines that changed since the last picture are written: no flicker.
std::string TerminalView::RenderScreen() {
  // The hop table below the targets takes its rows from their log lines.
  const std::string routeTable = routeTable_ ? routeTable_() : std::string();
  const int routeRows = int(std::count(routeTable.begin(), routeTable.end(), '\n'));
  const size_t logLines = LogLinesThatFit(out_.fd(), routeRows);
  const int columns = ColumnsOf(out_.fd());
  std::string screen = "Quorvane - Ctrl-C 停止测试\r\n";
  screen += loggingFailed_ ? LoggingFailedLine() : "";
  if (diagnosis_) screen += "诊断: " + LineNowText(diagnosis_->Now()) + "\r\n";
  screen += "\r\n";
  const FiguresSnapshot figures = figures_ ? figures_->Snapshot() : FiguresSnapshot{};
  for (ProbeTarget target : kProbeTargets) {
    screen += RenderTarget(targets_[Index(target)], logLines);
    if (figures_) screen += RenderFigures(figures[Index(target)], columns);
    screen += "\r\n";
  }
  screen += routeTable;
  return screen_.Update(ForTerminal(screen), columns);
}

}  // namespace qv::cli
