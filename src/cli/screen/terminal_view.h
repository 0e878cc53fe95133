// The terminal's picture of a running session: a live screen on a terminal, plain lines
// (one per log line) otherwise. Every caller only changes the picture; a writer thread of the
// view's own writes it, so a terminal that does not take output holds up neither a probe nor
// the stop: a live screen is just drawn again later, plain lines wait (up to a bound, then
// the oldest are dropped). Once the output channel is told of a stop, Finish waits for the
// terminal no longer than the channel's grace.
#pragma once

#include <array>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "cli/output_channel.h"
#include "cli/screen/screen_diff.h"
#include "cli/session_end.h"
#include "cli/target_figures.h"
#include "core/live_diagnosis.h"
#include "core/session_view.h"
#include "core/settings_store.h"

namespace qv::cli {

enum class ViewMode { Live, Plain };

// Everything the main window would show of one target.
struct TargetPicture {
  std::string address;  // GBK, its control characters made visible
  BucketCounts counts = ZeroBucketCounts();
  std::string analysis;
  std::string caption;
  std::string floatLabel;
  std::optional<LatencyColour> floatColour;  // none before the first probe
  std::deque<std::string> recentLog;         // the latest log lines, oldest first
  std::array<bool, 2> recordButtons = {false, false};
};

class TerminalView : public SessionView {
 public:
  // `out` must outlive the view.
  TerminalView(OutputChannel& out, ViewMode mode, bool colour,
               const std::array<std::string, 2>& addresses);
  ~TerminalView() override;

  void ShowProbe(ProbeUpdate update) override;
  void ClearTarget(ProbeTarget target) override;
  void AppendLog(ProbeTarget target, std::string_view text) override;
  void EnableRecordButton(ProbeTarget target, EpisodeKind kind) override;
  void WorkersEnded() override;
  void LoggingFailed() override;

  // Called once, from the writer thread, when the output is gone for good (a closed pipe,
  // a hung-up terminal). Set before the session starts.
  void OnOutputLost(std::function<void()> onLost);
  // Waits until both workers have ended.
  void RunUntilWorkersEnded();
  // Writes what is left, leaves the live screen (later output goes to the ordinary
  // scrollback) and ends the writer thread. Waits for the terminal to take it, after a stop
  // of the output channel only for the channel's grace.
  void Finish();
  TargetPicture Picture(ProbeTarget target);
  // The live screen also shows each target's statistics and latency graph from `figures`
  // (which must outlive the view). Before the session starts.
  void ShowFigures(FiguresBook* figures) { figures_ = figures; }
  // ... and the line's diagnosis as it stands (must outlive the view). Before the start.
  void ShowDiagnosis(const LiveDiagnosis* diagnosis) { diagnosis_ = diagnosis; }
  // ... and the route watch's hop table, drawn by `render` (GBK, CR LF). Before the start.
  void ShowRouteTable(std::function<std::string()> render) { routeTable_ = std::move(render); }
  // Whether LoggingFailed has come: the log files miss lines.
  bool loggingHasFailed();

 private:
  void AddLogLine(ProbeTarget target, std::string_view text);  // with mutex_ held
  void WriteUntilFinished();                                   // the writer thread
  std::string TakeOutput();           // with mutex_ held: pending plain lines or the screen
  bool Write(std::string_view text);  // false when the output is gone
  std::string RenderScreen();         // with mutex_ held
  std::string RenderTarget(const TargetPicture& picture, size_t logLines) const;
  std::string RenderFigures(const TargetFigures& figures, int columns) const;

  OutputChannel& out_;
  const ViewMode mode_;
  const bool colour_;
  std::mutex mutex_;
  std::condition_variable changed_;       // for the writer: output to write, or finishing
  std::condition_variable ended_;         // for RunUntilWorkersEnded, which no update wakes
  std::array<TargetPicture, 2> targets_;  // guarded by mutex_
  std::deque<std::string> pendingLines_;  // plain mode: lines not yet written; by mutex_
  size_t droppedLines_ = 0;               // plain lines the terminal did not take; by mutex_
  bool dirty_ = false;                    // guarded by mutex_
  bool workersEnded_ = false;             // guarded by mutex_
  bool loggingFailed_ = false;            // guarded by mutex_
  bool finishing_ = false;                // guarded by mutex_
  std::function<void()> onOutputLost_;    // guarded by mutex_
  bool live_ = false;                     // the alternate screen is in use; writer thread
  FiguresBook* figures_ = nullptr;
  const LiveDiagnosis* diagnosis_ = nullptr;
  std::function<std::string()> routeTable_;
  ScreenDiff screen_;    // guarded by mutex_
  std::jthread writer_;  // last: started once the rest is ready
};

// ANSI colours of a latency class, matching the floating window's label colours.
std::string_view ColourCode(LatencyColour colour);

}  // namespace qv::cli
