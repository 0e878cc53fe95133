// What a running session tells its front end. Workers call it from their own threads; an
// implementation must not block on the thread that stops the session.
#pragma once

#include <string_view>

#include "core/episodes.h"
#include "core/latency_stats.h"
#include "core/probe_target.h"

namespace qv {

class SessionView {
 public:
  virtual ~SessionView() = default;
  virtual void setBucketCount(ProbeTarget, LatencyBucket, std::string_view count) = 0;
  virtual void setFloatLabel(ProbeTarget, LatencyColour, std::string_view text) = 0;
  virtual void setAnalysis(ProbeTarget, std::string_view summary) = 0;
  virtual void setCaption(ProbeTarget, std::string_view caption) = 0;
  // Text for the end of the log box, exactly as it is appended: the start line alone, every
  // later line preceded by CR LF.
  virtual void appendLog(ProbeTarget, std::string_view text) = 0;
  virtual void clearLog(ProbeTarget) = 0;
  virtual void enableRecordButton(ProbeTarget, EpisodeKind) = 0;
  // Read on every probe; must answer from a snapshot, never by asking a window.
  virtual RecordingRules recordingRules(ProbeTarget) = 0;
};

}  // namespace qv
