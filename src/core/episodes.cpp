#include "core/episodes.h"

#include <algorithm>

#include "util/conversions.h"

namespace qv {
namespace {

inline constexpr int32_t kTimeoutStartCredit = 5000;  // a failed probe waited its time-out

// Opening: the record holds the stamp and the uptime of the moment the reply was handled.
void Open(TargetEpisodes& state, EpisodeKind kind, int32_t startLatency,
          const EpisodeClock& clock) {
  state.lists[Index(kind)].push_back({clock.nowText(), 0, clock.uptimeTicks()});
  state.open[Index(kind)] = true;
  state.work[Index(kind)] = {startLatency, 0};
}

// Closing: the duration runs from send to send, so `adjustMs` is the opening latency minus
// the closing one (nothing is subtracted when a failure closes it).
ClosedEpisode Close(TargetEpisodes& state, EpisodeKind kind, double adjustMs, int64_t nowTicks) {
  FluctuationEpisode& episode = state.lists[Index(kind)].back();
  episode.durationMs = EpisodeDurationMs(episode.startTicks, nowTicks, adjustMs);
  episode.startTicks = 0;
  state.work[Index(kind)].calmCount = 0;
  state.open[Index(kind)] = false;
  return {kind, episode};
}

// How one probe counts for one kind of episode.
struct ProbeMeaning {
  bool qualifies;        // high (HighPing) or failed (Timeout): opens, or keeps one open
  bool endsAtOnce;       // a failure ends a high-ping episode whatever the ignore count
  int32_t startLatency;  // credited to an episode this probe opens
  int32_t ignore;        // calm replies an open episode ignores
};

ProbeMeaning MeaningFor(EpisodeKind kind, const RecordingRules& rules, int32_t lat) {
  if (kind == EpisodeKind::HighPing) {
    return {lat >= 0 && lat > rules.thresholdMs, lat < 0, lat, rules.highPingIgnore};
  }
  return {lat == -1, false, kTimeoutStartCredit, rules.timeoutIgnore};
}

void RecordKind(TargetEpisodes& s, EpisodeKind kind, const ProbeMeaning& m, int32_t lat,
                const EpisodeClock& clock, std::vector<ClosedEpisode>& closed) {
  TargetEpisodes::Work& work = s.work[Index(kind)];
  const bool isOpen = s.open[Index(kind)];
  if (m.endsAtOnce) {
    if (isOpen) closed.push_back(Close(s, kind, work.startLatency, clock.uptimeTicks()));
    return;
  }
  if (!isOpen) {
    if (m.qualifies) Open(s, kind, m.startLatency, clock);
    return;
  }
  if (m.qualifies) {
    work.calmCount = 0;
  } else if (++work.calmCount > std::max(m.ignore, 0)) {
    closed.push_back(
        Close(s, kind, static_cast<double>(work.startLatency) - lat, clock.uptimeTicks()));
  }
}

}  // namespace

int32_t ThresholdFromText(std::string_view text) {
  const int32_t value = TextToInt(text);
  return value < 1 ? 500 : value;
}

void TargetEpisodes::Reset() {
  std::lock_guard guard(lock);
  for (auto& list : lists) list.clear();
  open = {false, false};
  work = {};
}

int32_t EpisodeDurationMs(int64_t startTicks, int64_t nowTicks, double adjustMs) {
  const int32_t elapsedMs = RealToInt(static_cast<double>(nowTicks - startTicks) / 10000);
  return RealToInt(elapsedMs + adjustMs);
}

size_t TargetEpisodes::Count(EpisodeKind kind) {
  std::lock_guard guard(lock);
  return lists[Index(kind)].size();
}

std::vector<FluctuationEpisode> TargetEpisodes::Snapshot(EpisodeKind kind) {
  std::lock_guard guard(lock);
  return lists[Index(kind)];
}

std::vector<ClosedEpisode> RecordEpisodes(TargetEpisodes& state, int32_t latencyMs,
                                          const EpisodeClock& clock) {
  std::vector<ClosedEpisode> closed;
  std::lock_guard guard(state.lock);
  const RecordingRules& rules = state.rules;
  for (EpisodeKind kind : kEpisodeKinds) {
    const bool recorded =
        kind == EpisodeKind::HighPing ? rules.recordHighPing : rules.recordTimeout;
    if (recorded)
      RecordKind(state, kind, MeaningFor(kind, rules, latencyMs), latencyMs, clock, closed);
  }
  return closed;
}

std::vector<ClosedEpisode> CloseOpenEpisodesAtStop(TargetEpisodes& state, EpisodeKind kind,
                                                   int64_t nowTicks) {
  std::lock_guard guard(state.lock);
  auto& list = state.lists[Index(kind)];
  if (list.empty() || !list.back().IsOpen()) return {};
  FluctuationEpisode& episode = list.back();
  episode.durationMs = EpisodeDurationMs(episode.startTicks, nowTicks, 0);
  episode.startTicks = 0;
  return {{kind, episode}};
}

std::string EpisodeLine(const FluctuationEpisode& episode) {
  return "发生在:" + episode.startText + "  约:" + FixedText(episode.durationMs / 1000.0, 3) + "秒";
}

RecordListContent RecordListLines(TargetEpisodes& state, EpisodeKind kind) {
  RecordListContent content;
  std::lock_guard guard(state.lock);
  const auto& list = state.lists[Index(kind)];
  content.recordCount = list.size();
  for (const FluctuationEpisode& episode : list) {
    if (episode.durationMs != 0 && episode.startTicks == 0) {
      content.lines.push_back(EpisodeLine(episode));
    }
  }
  return content;
}

}  // namespace qv
