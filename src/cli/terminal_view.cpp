/*
 * Draws a session's two targets either as a full screen redrawn on the terminal's alternate buffer
 * or as one plain line per log entry. The setters update each target's TargetPicture under mutex_;
 * appendLog, the last call of every probe, stores the line and then writes either a plain line or
 * a full redraw. The constructor enters the alternate screen in live mode, and Finish, also run by
 * the destructor, leaves it once.
 */
#include "cli/terminal_view.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>

#include "platform/posix/utf8.h"
#include "util/text_ops.h"

namespace qv::cli {
namespace {

inline constexpr size_t kRecentLogLines = 20;
inline constexpr int kFixedScreenRows = 20;  // title and both targets without their log lines
inline constexpr std::string_view kEnterScreen = "\x1b[?1049h\x1b[?25l";  // alternate, no cursor
inline constexpr std::string_view kLeaveScreen = "\x1b[?25h\x1b[?1049l";
inline constexpr std::string_view kHomeAndClear = "\x1b[H\x1b[J";
inline constexpr std::string_view kReset = "\x1b[0m";

// Log box text arrives as it is appended to an edit box: lines separated by CR LF.
std::string StripLeadingBreak(std::string_view text) {
  // Drops one leading CR LF only: "\r\n\r\nx" keeps its second break.
  return std::string(text.substr(0, 2) == "\r\n" ? text.substr(2) : text);
}

// CR LF becomes LF before the GBK text is converted to UTF-8 for the terminal.
std::string ForTerminal(std::string_view gbk) { return GbkToUtf8(ReplaceAll(gbk, "\r\n", "\n")); }

// Log lines per target that fit on the screen below everything else.
size_t LogLinesThatFit(std::FILE* out) {
  winsize size{};
  // When the output is not a terminal, the ioctl fails or the row count is zero, three lines are
  // shown.
  if (ioctl(fileno(out), TIOCGWINSZ, &size) != 0 || size.ws_row == 0) return 3;
  // Half the rows left after the fixed part, kept between 1 and 20: 40 rows give 10, 24 give 2, 20
  // give 0 and so 1, and 100 give 40 and so 20.
  return static_cast<size_t>(
      std::clamp((size.ws_row - kFixedScreenRows) / 2, 1, static_cast<int>(kRecentLogLines)));
}

}  // namespace

std::string_view ColourCode(LatencyColour colour) {
  switch (colour) {
    case 0:
      return "\x1b[97;40m";  // failure: white on black
    case 1:
      return "\x1b[30;102m";  // up to 80 ms: black on green
    case 2:
      return "\x1b[30;106m";  // up to 240 ms: black on cyan
    case 3:
      return "\x1b[30;103m";  // up to 400 ms: black on yellow
    default:
      return "\x1b[97;41m";  // slower: white on red
  }
}

TerminalView::TerminalView(std::FILE* out, ViewMode mode, bool colour, const MainSettings& settings,
                           const std::array<std::string, 2>& addresses)
    : out_(out), mode_(mode), colour_(colour), settings_(settings) {
  for (ProbeTarget target : kProbeTargets) {
    targets_[Index(target)].address = addresses[Index(target)];
    targets_[Index(target)].caption = BaseCaption(target);
  }
  // Only live mode switches screens; plain mode writes nothing until its first log line.
  if (mode_ == ViewMode::Live) {
    std::fputs(kEnterScreen.data(), out_);
    live_ = true;
  }
}

TerminalView::~TerminalView() { Finish(); }

void TerminalView::Finish() {
  std::lock_guard guard(mutex_);
  // live_ makes the screen be left only once, whether Finish or the destructor comes first.
  if (!live_) return;
  std::fputs(kLeaveScreen.data(), out_);
  std::fflush(out_);
  live_ = false;
}

TargetPicture TerminalView::Picture(ProbeTarget target) {
  std::lock_guard guard(mutex_);
  return targets_[Index(target)];
}

void TerminalView::setBucketCount(ProbeTarget t, LatencyBucket b, std::string_view count) {
  std::lock_guard guard(mutex_);
  // Buckets are numbered from 1, so bucket b is stored at index b - 1.
  targets_[Index(t)].counts[static_cast<size_t>(b) - 1] = count;
}

void TerminalView::setFloatLabel(ProbeTarget t, LatencyColour colour, std::string_view text) {
  std::lock_guard guard(mutex_);
  targets_[Index(t)].floatLabel = text;
  targets_[Index(t)].floatColour = colour;
}

void TerminalView::setAnalysis(ProbeTarget t, std::string_view summary) {
  std::lock_guard guard(mutex_);
  targets_[Index(t)].analysis = summary;
}

void TerminalView::setCaption(ProbeTarget t, std::string_view caption) {
  std::lock_guard guard(mutex_);
  targets_[Index(t)].caption = caption;
}

// The last step of every probe: the moment to show the whole probe at once.
void TerminalView::appendLog(ProbeTarget t, std::string_view text) {
  std::lock_guard guard(mutex_);
  const std::string line = StripLeadingBreak(text);
  auto& recent = targets_[Index(t)].recentLog;
  recent.push_back(line);
  // Keeps the last kRecentLogLines lines; the 21st line pushes the oldest out.
  if (recent.size() > kRecentLogLines) recent.pop_front();
  if (mode_ == ViewMode::Plain) {
    const std::string name = t == ProbeTarget::Gateway ? "[IP]   " : "[外网] ";
    std::fputs((ForTerminal(name + line) + "\n").c_str(), out_);
    std::fflush(out_);
  } else {
    // Redraw runs with mutex_ still held, so it reads targets_ without locking again.
    Redraw();
  }
}

void TerminalView::clearLog(ProbeTarget t) {
  std::lock_guard guard(mutex_);
  targets_[Index(t)].recentLog.clear();
}

void TerminalView::enableRecordButton(ProbeTarget t, EpisodeKind kind) {
  std::lock_guard guard(mutex_);
  targets_[Index(t)].recordButtons[Index(kind)] = true;
}

RecordingRules TerminalView::recordingRules(ProbeTarget t) { return settings_.Rules(t); }

std::string TerminalView::RenderTarget(const TargetPicture& p, size_t logLines) const {
  std::string text = p.caption + "    [" + p.address + "]\r\n" + BucketReportText(p.counts) +
                     "\r\n" + (p.analysis.empty() ? "\r\n" : p.analysis) + "\r\n";
  // Before the first probe the label shows "  --".
  std::string label = p.floatLabel.empty() ? "  --" : p.floatLabel;
  if (colour_ && p.floatColour >= 0) {
    label = std::string(ColourCode(p.floatColour)) + " " + label + " " + std::string(kReset);
  }
  text += "最近一次: " + label + "\r\n";
  // Shows only the newest logLines lines: with 20 kept and 3 fitting, the first 17 are skipped;
  // with fewer kept than fit, none are.
  const size_t skipped = p.recentLog.size() - std::min(logLines, p.recentLog.size());
  for (size_t i = skipped; i < p.recentLog.size(); ++i) text += "  " + p.recentLog[i] + "\r\n";
  return text;
}

void TerminalView::Redraw() {
  // After Finish, and in plain mode, nothing is redrawn.
  if (!live_) return;
  const size_t logLines = LogLinesThatFit(out_);
  std::string screen = "Quorvane - Ctrl-C 停止测试\r\n\r\n";
  for (ProbeTarget target : kProbeTargets) {
    screen += RenderTarget(targets_[Index(target)], logLines) + "\r\n";
  }
  // Homes the cursor and clears before writing the whole screen, so each probe repaints every row.
  std::fputs((std::string(kHomeAndClear) + ForTerminal(screen)).c_str(), out_);
  std::fflush(out_);
}

}  // namespace qv::cli
