// The live picture of a running session: both targets' replies and losses on one time axis,
// for the last ten minutes, the last hour and the whole session, and the outer host's
// outages. Memory is bounded however long the session runs: the last hour at one second per
// cell in a ring, the whole session in an Envelope (a fixed number of columns that double in
// width), and at most kMaxOutages outages (the nearest neighbours merged beyond that).
// Add is O(1) amortised, so the window's thread can feed it with every probe.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "core/diagnosis.h"
#include "core/probe_target.h"
#include "report/envelope.h"

namespace qv {

enum class GraphView : uint8_t { LastTenMinutes = 0, LastHour = 1, WholeSession = 2 };
inline constexpr GraphView kGraphViews[] = {GraphView::LastTenMinutes, GraphView::LastHour,
                                            GraphView::WholeSession};

// A run of lost outer probes: from the send time of the first lost probe to the send time
// of the first one answered again (ms on the flow stamps' clock, second * 1000).
struct GraphOutage {
  int64_t startMs = 0;
  int64_t endMs = 0;  // while open: the stamp of its latest lost probe
  Verdict verdict = Verdict::Unknown;
  bool open = false;
};

// Seconds [from, to).
struct GraphSpan {
  int64_t from = 0;
  int64_t to = 0;
};

class LiveGraph {
 public:
  static constexpr int64_t kRecentSeconds = 3600;
  static constexpr size_t kMaxOutages = 1024;
  // A lost probe waited this long for its reply before its stamp was taken.
  static constexpr int64_t kLostProbeWaitMs = 5000;

  LiveGraph();

  void Clear();
  // One probe by its flow stamp in seconds; latency -1 for a loss.
  void Add(ProbeTarget target, int64_t second, int32_t latencyMs);
  // The verdict of the outage under way (the live diagnosis decides it); kept when it ends.
  void SetOpenOutageVerdict(Verdict verdict);

  bool empty() const { return session_.empty(); }
  int64_t firstSecond() const { return session_.originSecond(); }
  int64_t lastSecond() const { return lastSecond_; }
  // What a view shows: up to one second past the last probe. A short session fills the
  // shorter views from its first second.
  GraphSpan ViewSpan(GraphView view) const;
  // Both targets' cells over [from, to) merged into one: from the per-second ring when it
  // still holds the whole span, else from the session's columns that overlap it.
  EnvelopeCell Summary(ProbeTarget target, GraphSpan span) const;
  // In time order; the last may be open.
  const std::vector<GraphOutage>& outages() const { return outages_; }
  const GraphOutage* OpenOutage() const;
  // The last outage that ended, as it was when it ended (merging never changes it).
  const GraphOutage& lastEnded() const { return lastEnded_; }
  // Bumped by every Add and verdict change: the window repaints only when it moved.
  uint64_t version() const { return version_; }
  // An upper bound of the memory the model holds, whatever the session's length.
  size_t MemoryBytes() const;
  const Envelope& session() const { return session_; }

 private:
  struct Second {
    int64_t second = INT64_MIN;  // which second the slot holds now
    std::array<EnvelopeCell, 2> cells;
  };

  void AddToRecent(ProbeTarget target, int64_t second, int32_t latencyMs);
  void TrackOutage(int64_t second, int32_t latencyMs);
  void MergeNearestOutages();
  EnvelopeCell RecentSummary(ProbeTarget target, GraphSpan span) const;
  EnvelopeCell SessionSummary(ProbeTarget target, GraphSpan span) const;

  Envelope session_;
  std::vector<Second> recent_;  // kRecentSeconds slots, by second modulo their count
  int64_t lastSecond_ = 0;
  std::vector<GraphOutage> outages_;
  GraphOutage lastEnded_;
  uint64_t version_ = 0;
};

}  // namespace qv
