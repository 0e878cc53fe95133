// What a running session tells its front end, and on which thread.
//
// - ShowProbe: a probe worker's thread, once per finished probe. The update is the view's
//   to keep (moved in); the view applies it whole, in the order of its fields.
// - ClearTarget, AppendLog, EnableRecordButton: the thread that calls Session::Start or
//   Session::FinishStop (the front end's own thread), with copied arguments.
// - WorkersEnded: the last worker's thread, once both workers of a session have ended.
// - LoggingFailed: any of those threads, at most once per session: a log directory could not
//   be made or a log file did not take a line (full disk); later lines may be missing.
//
// Order: FinishStop calls nothing before both workers have ended, so its stop lines come
// after every update already handed over. A view that queues ShowProbe must apply its queue
// before it applies a call from its own thread (or queue those calls too).
// No call ever waits for the front end's thread, and none holds a lock of the session.
// Every call is pure virtual: a view that passes calls on to another (or ignores one) says
// so for each, so that a call added here cannot be dropped on its way unnoticed.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/episodes.h"
#include "core/latency_stats.h"
#include "core/probe_target.h"

namespace qv {

// An episode that a probe opened.
struct OpenedEpisode {
  EpisodeKind kind = EpisodeKind::HighPing;
  std::string startText;  // as the episode holds it
};

// One finished probe: everything its cycle shows.
struct ProbeUpdate {
  uint64_t generation = 0;  // of the session that probed; compare with Session::generation()
  ProbeTarget target = ProbeTarget::Gateway;
  int32_t latencyMs = -1;  // -1: the probe failed
  LatencyBucket bucket = LatencyBucket::Bucket5000;
  std::string bucketCount;  // the new text of that bucket's count box
  LatencyColour colour = LatencyColour::Failure;
  std::string floatLabel;  // "  IP:23ms"
  std::string analysis;    // the summary, two lines
  std::string caption;     // the panel caption with the average
  std::string logText;     // CR LF and the log line, for the end of the log box
  std::array<bool, 2> enableRecordButtons = {false, false};  // by EpisodeKind: one closed

  // For outputs beside the window (event feeds, metrics); the session reads none of them.
  std::string address;     // as probed: the dotted address once a host name has resolved
  std::string timeText;    // the flow line's time stamp, "yyyy-MM-dd HH:mm:ss"
  int32_t status = -1;     // the prober's result: 0 a reply, else the status code; -1 when
                           // the target did not resolve or ICMP could not be opened
  std::string statusText;  // the status's text; empty when nothing was sent
  std::vector<OpenedEpisode> openedEpisodes;  // by this probe
  std::vector<ClosedEpisode> closedEpisodes;  // by this probe, in closing order
};

class SessionView {
 public:
  virtual ~SessionView() = default;
  virtual void ShowProbe(ProbeUpdate update) = 0;
  // A new session: every count "0", analysis empty, log box empty, the base caption.
  virtual void ClearTarget(ProbeTarget target) = 0;
  // Text for the end of the log box, exactly as appended: the start line alone, every later
  // line preceded by CR LF.
  virtual void AppendLog(ProbeTarget target, std::string_view text) = 0;
  virtual void EnableRecordButton(ProbeTarget target, EpisodeKind kind) = 0;
  virtual void WorkersEnded() = 0;
  virtual void LoggingFailed() = 0;
};

}  // namespace qv
