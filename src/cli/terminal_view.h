// The terminal's picture of a running session: a live screen on a terminal, plain lines
// (one per log line) otherwise. Workers only change the picture; the front end's thread does
// all the writing (RunUntilWorkersEnded, and the calls it makes itself), so a terminal that
// does not take output never holds up a probe.
#pragma once

#include <array>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "cli/screen_diff.h"
#include "cli/target_figures.h"
#include "core/session_view.h"
#include "core/settings_store.h"

namespace qv::cli {

enum class ViewMode { Live, Plain };

// Everything the main window would show of one target.
struct TargetPicture {
  std::string address;  // GBK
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
  TerminalView(std::FILE* out, ViewMode mode, bool colour,
               const std::array<std::string, 2>& addresses);
  ~TerminalView() override;

  void ShowProbe(ProbeUpdate update) override;
  void ClearTarget(ProbeTarget target) override;
  void AppendLog(ProbeTarget target, std::string_view text) override;
  void EnableRecordButton(ProbeTarget target, EpisodeKind kind) override;
  void WorkersEnded() override;

  // Writes what the workers changed, as it comes, until both workers have ended.
  void RunUntilWorkersEnded();
  // Leaves the live screen; later output goes to the ordinary scrollback.
  void Finish();
  TargetPicture Picture(ProbeTarget target);
  // The live screen also shows each target's statistics and latency graph from `figures`
  // (which must outlive the view). Before the session starts.
  void ShowFigures(FiguresBook* figures) { figures_ = figures; }

 private:
  void AddLogLine(ProbeTarget target, std::string_view text);  // with mutex_ held
  void Flush();  // writes pending plain lines or the screen; the front end's thread only
  std::string RenderScreen();  // with mutex_ held
  std::string RenderTarget(const TargetPicture& picture, size_t logLines) const;
  std::string RenderFigures(const TargetFigures& figures, int columns) const;

  std::FILE* out_;
  const ViewMode mode_;
  const bool colour_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::array<TargetPicture, 2> targets_;   // guarded by mutex_
  std::vector<std::string> pendingLines_;  // plain mode: lines not yet written; by mutex_
  bool dirty_ = false;                     // guarded by mutex_
  bool workersEnded_ = false;              // guarded by mutex_
  bool live_ = false;                      // the alternate screen is in use
  FiguresBook* figures_ = nullptr;
  ScreenDiff screen_;  // guarded by mutex_
};

// ANSI colours of a latency class, matching the floating window's label colours.
std::string_view ColourCode(LatencyColour colour);

}  // namespace qv::cli
