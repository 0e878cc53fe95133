/*
 * Keeps the live graph's model: Add passes each probe to the session Envelope, to a one-hour ring
 * of per-second slots and, for the outer target, to the outage list. Summary answers a span from
 * the ring when the span starts within the last hour, else from the session's columns. lastSecond_
 * bounds the ring and the views, and version_ changes on every Add, verdict change or Clear.
 */
#include "report/live_graph.h"

#include <algorithm>

namespace qv {
namespace {

constexpr int64_t kTenMinutes = 600;

// Where a second lives in the ring (seconds may lie before 1970 in a broken clock).
size_t SlotOf(int64_t second, size_t slots) {
  const int64_t count = static_cast<int64_t>(slots);
  // The double modulo keeps negative seconds in range: second -1 with 3600 slots gives ((-1 %
  // 3600) + 3600) % 3600 = 3599.
  return static_cast<size_t>(((second % count) + count) % count);
}

}  // namespace

// The spare place lets a push_back past kMaxOutages happen before the merge brings the count back
// down.
LiveGraph::LiveGraph() : recent_(kRecentSeconds) { outages_.reserve(kMaxOutages + 1); }

void LiveGraph::Clear() {
  session_ = Envelope();
  std::fill(recent_.begin(), recent_.end(), Second{});
  lastSecond_ = 0;
  outages_.clear();
  lastEnded_ = GraphOutage{};
  ++version_;
}

void LiveGraph::Add(ProbeTarget target, int64_t second, int32_t latencyMs) {
  if (session_.empty()) lastSecond_ = second;
  // Probes before the session's first second are dropped everywhere, so the ring and the outages
  // match the columns.
  if (second < session_.originSecond() && !session_.empty()) return;
  session_.Add(target, second, latencyMs);
  lastSecond_ = std::max(lastSecond_, second);
  AddToRecent(target, second, latencyMs);
  if (target == ProbeTarget::Outer) TrackOutage(second, latencyMs);
  ++version_;
}

// A slot that holds an older second is taken over; a second older than the ring's hour is
// only in the session's columns.
void LiveGraph::AddToRecent(ProbeTarget target, int64_t second, int32_t latencyMs) {
  if (second <= lastSecond_ - kRecentSeconds) return;
  Second& slot = recent_[SlotOf(second, recent_.size())];
  if (slot.second != second) {
    // A slot already holding a later second keeps it, and the older probe is dropped.
    if (slot.second > second) return;
    slot = Second{};
    slot.second = second;
  }
  EnvelopeCell one;
  if (latencyMs < 0) {
    one.losses = 1;
  } else {
    one.minMs = one.maxMs = latencyMs;
    one.replies = 1;
    one.sumMs = static_cast<uint64_t>(latencyMs);
  }
  slot.cells[Index(target)].Merge(one);
}

void LiveGraph::TrackOutage(int64_t second, int32_t latencyMs) {
  const int64_t stampMs = second * 1000;
  GraphOutage* open = outages_.empty() || !outages_.back().open ? nullptr : &outages_.back();
  if (latencyMs < 0) {
    if (open) {
      open->endMs = std::max(open->endMs, stampMs);
      return;
    }
    // A first loss opens an outage that starts kLostProbeWaitMs before its stamp, when that probe
    // was sent: a loss stamped at second 100 starts at 95000 ms.
    outages_.push_back(GraphOutage{stampMs - kLostProbeWaitMs, stampMs, Verdict::Unknown, true});
    if (outages_.size() > kMaxOutages) MergeNearestOutages();
    return;
  }
  if (!open) return;
  // The first answer ends the outage at its send time, stamp minus latency, but never before its
  // start.
  open->endMs = std::max(open->startMs, stampMs - latencyMs);
  open->open = false;
  lastEnded_ = *open;
}

void LiveGraph::SetOpenOutageVerdict(Verdict verdict) {
  if (outages_.empty() || !outages_.back().open || outages_.back().verdict == verdict) return;
  outages_.back().verdict = verdict;
  ++version_;
}

const GraphOutage* LiveGraph::OpenOutage() const {
  return outages_.empty() || !outages_.back().open ? nullptr : &outages_.back();
}

// The two ended neighbours with the shortest gap become one: the picture of a long session
// keeps every outage's place, only close ones lose the gap between them.
void LiveGraph::MergeNearestOutages() {
  size_t best = 0;
  int64_t bestGap = INT64_MAX;
  // Only pairs before the last entry are candidates, so the open outage is never merged.
  for (size_t i = 0; i + 2 < outages_.size(); ++i) {  // the last one is open
    const int64_t gap = outages_[i + 1].startMs - outages_[i].endMs;
    if (gap < bestGap) {
      bestGap = gap;
      best = i;
    }
  }
  GraphOutage& first = outages_[best];
  const GraphOutage& second = outages_[best + 1];
  first.endMs = std::max(first.endMs, second.endMs);
  if (first.verdict != second.verdict) first.verdict = Verdict::Mixed;
  outages_.erase(outages_.begin() + static_cast<std::ptrdiff_t>(best) + 1);
}

GraphSpan LiveGraph::ViewSpan(GraphView view) const {
  const int64_t first = firstSecond(), to = lastSecond_ + 1;
  int64_t length = to - first;
  if (view == GraphView::LastTenMinutes) length = kTenMinutes;
  if (view == GraphView::LastHour) length = kRecentSeconds;
  length = std::max<int64_t>(length, 1);
  // A view longer than the session starts at its first second and runs past its last: a 100 s
  // session shown as the last ten minutes spans [first, first + 600).
  if (to - first >= length) return {to - length, to};
  return {first, first + length};
}

EnvelopeCell LiveGraph::Summary(ProbeTarget target, GraphSpan span) const {
  if (session_.empty() || span.to <= span.from) return {};
  // The ring holds only seconds after lastSecond_ - kRecentSeconds, so an earlier start falls back
  // to the columns.
  if (span.from > lastSecond_ - kRecentSeconds) return RecentSummary(target, span);
  return SessionSummary(target, span);
}

EnvelopeCell LiveGraph::RecentSummary(ProbeTarget target, GraphSpan span) const {
  EnvelopeCell sum;
  const int64_t to = std::min(span.to, lastSecond_ + 1);
  for (int64_t s = span.from; s < to; ++s) {
    const Second& slot = recent_[SlotOf(s, recent_.size())];
    // A slot holding another second was overwritten or never filled, and adds nothing.
    if (slot.second == s) sum.Merge(slot.cells[Index(target)]);
  }
  return sum;
}

EnvelopeCell LiveGraph::SessionSummary(ProbeTarget target, GraphSpan span) const {
  EnvelopeCell sum;
  const int64_t origin = session_.originSecond(), width = session_.columnSeconds();
  const int64_t from = std::max(span.from, origin);
  if (span.to <= from) return sum;
  // Every column that touches the span is merged whole, so with wide columns the summary can
  // include seconds just outside it.
  const size_t first = static_cast<size_t>((from - origin) / width);
  const size_t last =
      std::min(session_.columnCount(), static_cast<size_t>((span.to - 1 - origin) / width) + 1);
  for (size_t c = first; c < last; ++c) sum.Merge(session_.Cell(c, target));
  return sum;
}

size_t LiveGraph::MemoryBytes() const {
  return sizeof(*this) + recent_.capacity() * sizeof(Second) +
         outages_.capacity() * sizeof(GraphOutage) +
         // the columns' vector at its largest capacity, grown by doubling
         2 * Envelope::kMaxColumns * sizeof(std::array<EnvelopeCell, 2>);
}

}  // namespace qv
