#include "core/episodes.h"

#include <algorithm>

#include "util/conversions.h"

namespace qv {
namespace {

inline constexpr int32_t kTimeoutStartCredit = 5000;  // a failed probe waited its time-out

// Opening: the record holds the stamp and the uptime of the moment the reply was handled.
void Open(TargetEpisodes& state, EpisodeKind kind, const EpisodeClock& clock) {
  state.lists[Index(kind)].push_back({clock.nowText(), 0, clock.uptimeTicks()});
  state.open[Index(kind)] = true;
}

// Closing: the elapsed whole milliseconds since the opening, corrected by `adjustMs`
// (opening latency minus closing latency) so that the duration runs from send to send.
ClosedEpisode Close(TargetEpisodes& state, EpisodeKind kind, double adjustMs, int64_t nowTicks) {
  FluctuationEpisode& episode = state.lists[Index(kind)].back();
  const int32_t elapsedMs = RealToInt(static_cast<double>(nowTicks - episode.startTicks) / 10000);
  episode.durationMs = RealToInt(elapsedMs + adjustMs);
  episode.startTicks = 0;
  if (kind == EpisodeKind::HighPing) {
    state.work.pingCalmCount = 0;
  } else {
    state.work.timeoutCalmCount = 0;
  }
  state.open[Index(kind)] = false;
  return {kind, episode};
}

void RecordHighPing(TargetEpisodes& s, const RecordingRules& rules, int32_t lat,
                    const EpisodeClock& clock, std::vector<ClosedEpisode>& closed) {
  const bool isOpen = s.open[Index(EpisodeKind::HighPing)];
  if (lat < 0) {
    // A failure ends a high-ping episode at once, whatever the ignore count.
    if (isOpen) {
      closed.push_back(
          Close(s, EpisodeKind::HighPing, s.work.pingStartLatency, clock.uptimeTicks()));
    }
    return;
  }
  const bool high = lat > rules.thresholdMs;
  if (!isOpen) {
    if (high) {
      Open(s, EpisodeKind::HighPing, clock);
      s.work.pingStartLatency = lat;
      s.work.pingCalmCount = 0;
    }
    return;
  }
  if (high) {
    s.work.pingCalmCount = 0;
  } else if (++s.work.pingCalmCount > std::max(rules.highPingIgnore, 0)) {
    closed.push_back(Close(s, EpisodeKind::HighPing,
                           static_cast<double>(s.work.pingStartLatency) - lat,
                           clock.uptimeTicks()));
  }
}

void RecordTimeout(TargetEpisodes& s, const RecordingRules& rules, int32_t lat,
                   const EpisodeClock& clock, std::vector<ClosedEpisode>& closed) {
  const bool failed = lat == -1;
  if (!s.open[Index(EpisodeKind::Timeout)]) {
    if (failed) {
      Open(s, EpisodeKind::Timeout, clock);
      s.work.timeoutStartLatency = kTimeoutStartCredit;
      s.work.timeoutCalmCount = 0;
    }
    return;
  }
  if (failed) {
    s.work.timeoutCalmCount = 0;
  } else if (++s.work.timeoutCalmCount > std::max(rules.timeoutIgnore, 0)) {
    closed.push_back(Close(s, EpisodeKind::Timeout,
                           static_cast<double>(s.work.timeoutStartLatency) - lat,
                           clock.uptimeTicks()));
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

size_t TargetEpisodes::Count(EpisodeKind kind) {
  std::lock_guard guard(lock);
  return lists[Index(kind)].size();
}

std::vector<FluctuationEpisode> TargetEpisodes::Snapshot(EpisodeKind kind) {
  std::lock_guard guard(lock);
  return lists[Index(kind)];
}

std::vector<ClosedEpisode> RecordEpisodes(TargetEpisodes& state, const RecordingRules& rules,
                                          int32_t latencyMs, const EpisodeClock& clock) {
  std::vector<ClosedEpisode> closed;
  std::lock_guard guard(state.lock);
  if (rules.recordHighPing) RecordHighPing(state, rules, latencyMs, clock, closed);
  if (rules.recordTimeout) RecordTimeout(state, rules, latencyMs, clock, closed);
  return closed;
}

std::vector<ClosedEpisode> CloseOpenEpisodesAtStop(TargetEpisodes& state, EpisodeKind kind,
                                                   int64_t nowTicks) {
  std::lock_guard guard(state.lock);
  auto& list = state.lists[Index(kind)];
  if (list.empty() || !list.back().IsOpen()) return {};
  FluctuationEpisode& episode = list.back();
  episode.durationMs = RealToInt(static_cast<double>(nowTicks - episode.startTicks) / 10000);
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
