// The terminal's picture of a running session: a live screen on a terminal, plain lines
// (one per log line) otherwise.
#pragma once

#include <array>
#include <cstdio>
#include <deque>
#include <mutex>
#include <string>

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
  LatencyColour floatColour = -1;     // -1: no probe yet
  std::deque<std::string> recentLog;  // the latest log lines, oldest first
  std::array<bool, 2> recordButtons = {false, false};
};

class TerminalView : public SessionView {
 public:
  TerminalView(std::FILE* out, ViewMode mode, bool colour, const MainSettings& settings,
               const std::array<std::string, 2>& addresses);
  ~TerminalView() override;

  void setBucketCount(ProbeTarget, LatencyBucket, std::string_view count) override;
  void setFloatLabel(ProbeTarget, LatencyColour, std::string_view text) override;
  void setAnalysis(ProbeTarget, std::string_view summary) override;
  void setCaption(ProbeTarget, std::string_view caption) override;
  void appendLog(ProbeTarget, std::string_view text) override;
  void clearLog(ProbeTarget) override;
  void enableRecordButton(ProbeTarget, EpisodeKind) override;
  RecordingRules recordingRules(ProbeTarget) override;

  // Leaves the live screen; later output goes to the ordinary scrollback.
  void Finish();
  TargetPicture Picture(ProbeTarget target);

 private:
  void Redraw();  // with mutex_ held
  std::string RenderTarget(const TargetPicture& picture, size_t logLines) const;

  std::FILE* out_;
  const ViewMode mode_;
  const bool colour_;
  const MainSettings settings_;  // the rules are fixed for the whole run
  std::mutex mutex_;
  std::array<TargetPicture, 2> targets_;
  bool live_ = false;  // the alternate screen is in use
};

// ANSI colours of a latency class, matching the floating window's label colours.
std::string_view ColourCode(LatencyColour colour);

}  // namespace qv::cli
