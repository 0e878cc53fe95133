#include "core/diagnosis.h"

#include <algorithm>

namespace qv {
namespace {

constexpr int32_t kFailureSpanMs = 5000;  // a failed probe waited its full time-out
// A probe stamped t is judged once the other feed reached t + 6: nothing stamped later can
// have been under way before t + 1.
constexpr int64_t kJudgeDelaySeconds = 6;

ProbeTarget Other(ProbeTarget target) {
  return target == ProbeTarget::Gateway ? ProbeTarget::Outer : ProbeTarget::Gateway;
}

bool LongerFirst(const DiagnosedEpisode& a, const DiagnosedEpisode& b) {
  return a.durationMs > b.durationMs;  // as a heap: the shortest kept episode on top
}

bool WorseMinute(const TroubleMinute& a, const TroubleMinute& b) {
  if (a.outerLosses != b.outerLosses) return a.outerLosses > b.outerLosses;
  if (a.outerHigh != b.outerHigh) return a.outerHigh > b.outerHigh;
  return a.minuteSecond < b.minuteSecond;
}

Verdict EpisodeVerdict(ProbeTarget target, const std::array<int64_t, kOtherStateCount>& by) {
  const int64_t bad = by[size_t(OtherState::Lost)] + by[size_t(OtherState::Slow)];
  const int64_t calm = by[size_t(OtherState::Calm)];
  if (bad > 0 && calm > 0) return Verdict::Mixed;
  if (bad > 0) return Verdict::Local;
  if (calm > 0) return target == ProbeTarget::Outer ? Verdict::BeyondGateway : Verdict::GatewayOnly;
  return Verdict::Unknown;
}

// Four fifths one way decide; otherwise both kinds of fault were seen.
Verdict ShareVerdict(const std::array<uint64_t, kOtherStateCount>& by) {
  const uint64_t bad = by[size_t(OtherState::Lost)] + by[size_t(OtherState::Slow)];
  const uint64_t calm = by[size_t(OtherState::Calm)];
  const uint64_t known = bad + calm;
  if (known == 0) return Verdict::Unknown;
  if (calm * 5 >= known * 4) return Verdict::BeyondGateway;
  if (bad * 5 >= known * 4) return Verdict::Local;
  return Verdict::Mixed;
}

}  // namespace

uint64_t SessionDiagnosis::OuterLosses() const {
  uint64_t sum = 0;
  for (uint64_t n : lossesBy[Index(ProbeTarget::Outer)]) sum += n;
  return sum;
}

DiagnosisBuilder::DiagnosisBuilder(const DiagnosisOptions& options) : options_(options) {}

void DiagnosisBuilder::Add(ProbeTarget target, const FlowSample& sample) {
  Feed& feed = feeds_[Index(target)];
  if (feed.ended) return;
  feed.pending.push_back(sample);
  const int64_t startMs = sample.second * 1000 - (sample.latencyMs < 0 ? kFailureSpanMs
                                                                        : sample.latencyMs);
  feed.recent.push_back({startMs, (sample.second + 1) * 1000, sample.latencyMs});
  feed.latestSecond = std::max(feed.latestSecond, sample.second);
  JudgeReady();
}

void DiagnosisBuilder::End(ProbeTarget target) {
  feeds_[Index(target)].ended = true;
  JudgeReady();
}

// Judges every pending probe whose seconds the other feed has fully covered.
void DiagnosisBuilder::JudgeReady() {
  bool progress = true;
  while (progress) {
    progress = false;
    for (ProbeTarget target : kProbeTargets) {
      Feed& feed = feeds_[Index(target)];
      const Feed& other = feeds_[Index(Other(target))];
      while (!feed.pending.empty() &&
             (other.ended || other.latestSecond >= feed.pending.front().second + kJudgeDelaySeconds)) {
        const FlowSample sample = feed.pending.front();
        feed.pending.pop_front();
        Judge(target, sample);
        progress = true;
      }
    }
  }
  DropOldSpans();
  FlushMinutes(false);
}

// Spans of a feed are needed while the other feed may still judge a probe that began before
// their end: its pending probes and the ones still to come (stamped at least at its latest).
void DiagnosisBuilder::DropOldSpans() {
  for (ProbeTarget target : kProbeTargets) {
    Feed& feed = feeds_[Index(target)];
    const Feed& other = feeds_[Index(Other(target))];
    int64_t earliest = other.pending.empty() ? other.latestSecond : other.pending.front().second;
    if (other.ended && other.pending.empty()) earliest = INT64_MAX / 2000;
    if (earliest == INT64_MIN) continue;
    const int64_t neededFromMs = earliest * 1000 - kFailureSpanMs;
    while (!feed.recent.empty() && feed.recent.front().endMs <= neededFromMs) {
      feed.recent.pop_front();
    }
  }
}

OtherState DiagnosisBuilder::OtherDuring(ProbeTarget other, const Span& span) const {
  OtherState state = OtherState::NoData;
  const int32_t threshold = options_.thresholdMs[Index(other)];
  for (const Span& s : feeds_[Index(other)].recent) {
    if (s.startMs >= span.endMs || s.endMs <= span.startMs) continue;
    OtherState here = s.latencyMs < 0             ? OtherState::Lost
                      : s.latencyMs > threshold ? OtherState::Slow
                                                : OtherState::Calm;
    state = std::max(state, here);
  }
  return state;
}

void DiagnosisBuilder::Judge(ProbeTarget target, const FlowSample& sample) {
  const int64_t startMs =
      sample.second * 1000 - (sample.latencyMs < 0 ? kFailureSpanMs : sample.latencyMs);
  const OtherState other = OtherDuring(Other(target), {startMs, (sample.second + 1) * 1000, 0});
  feeds_[Index(target)].lastJudgedSecond = sample.second;
  Record(target, sample, other);
  CountMinute(target, sample);
}

// The recorder's rules (a high reply is calm for a time-out episode; a failure ends a
// high-ping episode at once), with durations from the stamps.
void DiagnosisBuilder::Record(ProbeTarget target, const FlowSample& s, OtherState other) {
  const size_t t = Index(target);
  const bool lost = s.latencyMs < 0;
  const bool high = !lost && s.latencyMs > options_.thresholdMs[t];
  if (lost) ++result_.lossesBy[t][size_t(other)];
  if (high) ++result_.highBy[t][size_t(other)];
  const int32_t ignore = std::clamp(options_.ignoreCount[t], 0, 3);
  Feed& feed = feeds_[t];

  EpisodeWork& ping = feed.work[Index(EpisodeKind::HighPing)];
  if (lost && ping.open) {
    Close(target, EpisodeKind::HighPing,
          (s.second - ping.episode.startSecond) * 1000 + ping.startValueMs, false);
  } else if (!lost) {
    if (!ping.open && high) {
      Open(target, EpisodeKind::HighPing, s, s.latencyMs);
    } else if (ping.open && high) {
      ping.calmCount = 0;
    } else if (ping.open && ++ping.calmCount > ignore) {
      Close(target, EpisodeKind::HighPing,
            (s.second - ping.episode.startSecond) * 1000 - s.latencyMs + ping.startValueMs, false);
    }
    if (high) {
      ++ping.byOther[size_t(other)];
      ++ping.episode.badProbes;
      ping.episode.endSecond = s.second;
    }
  }

  EpisodeWork& timeout = feed.work[Index(EpisodeKind::Timeout)];
  if (!timeout.open && lost) {
    Open(target, EpisodeKind::Timeout, s, kFailureSpanMs);
  } else if (timeout.open && lost) {
    timeout.calmCount = 0;
  } else if (timeout.open && ++timeout.calmCount > ignore) {
    Close(target, EpisodeKind::Timeout,
          (s.second - timeout.episode.startSecond) * 1000 - s.latencyMs + timeout.startValueMs,
          false);
  }
  if (lost) {
    ++timeout.byOther[size_t(other)];
    ++timeout.episode.badProbes;
    timeout.episode.endSecond = s.second;
  }
}

void DiagnosisBuilder::Open(ProbeTarget target, EpisodeKind kind, const FlowSample& s,
                            int32_t startValue) {
  EpisodeWork& work = feeds_[Index(target)].work[Index(kind)];
  work = EpisodeWork{};
  work.open = true;
  work.startValueMs = startValue;
  work.episode.target = target;
  work.episode.kind = kind;
  work.episode.startSecond = s.second;
  work.episode.endSecond = s.second;
}

void DiagnosisBuilder::Close(ProbeTarget target, EpisodeKind kind, int64_t durationMs,
                             bool atEnd) {
  EpisodeWork& work = feeds_[Index(target)].work[Index(kind)];
  DiagnosedEpisode episode = work.episode;
  episode.durationMs = std::max<int64_t>(durationMs, 0);
  episode.openAtEnd = atEnd;
  episode.verdict = EpisodeVerdict(target, work.byOther);
  work = EpisodeWork{};
  ++result_.episodesBy[Index(target)][size_t(episode.verdict)];
  if (kind == EpisodeKind::Timeout &&
      (target == ProbeTarget::Outer || episode.verdict == Verdict::GatewayOnly)) {
    int64_t& longest = result_.longestOutageMs[size_t(episode.verdict)];
    longest = std::max(longest, episode.durationMs);
  }
  // Keep the longest episodes only, so that a flapping line cannot grow the list unbounded.
  if (kept_.size() < SessionDiagnosis::kKeptEpisodes) {
    kept_.push_back(episode);
    std::push_heap(kept_.begin(), kept_.end(), LongerFirst);
    return;
  }
  ++result_.episodesLeftOut;
  if (episode.durationMs > kept_.front().durationMs) {
    std::pop_heap(kept_.begin(), kept_.end(), LongerFirst);
    kept_.back() = episode;
    std::push_heap(kept_.begin(), kept_.end(), LongerFirst);
  }
}

void DiagnosisBuilder::CountMinute(ProbeTarget target, const FlowSample& s) {
  const bool lost = s.latencyMs < 0;
  const bool high = !lost && s.latencyMs > options_.thresholdMs[Index(target)];
  if (!lost && !high) return;
  int64_t minute = s.second - s.second % 60;
  if (s.second % 60 < 0) minute -= 60;
  TroubleMinute& m = minutes_[minute];
  m.minuteSecond = minute;
  if (target == ProbeTarget::Outer) {
    m.outerLosses += lost;
    m.outerHigh += high;
  } else {
    m.gatewayLosses += lost;
    m.gatewayHigh += high;
  }
}

// A minute is final once both feeds have been judged past it.
void DiagnosisBuilder::FlushMinutes(bool all) {
  int64_t judgedTo = INT64_MAX;
  for (const Feed& feed : feeds_) {
    if (!(feed.ended && feed.pending.empty())) judgedTo = std::min(judgedTo, feed.lastJudgedSecond);
  }
  std::vector<TroubleMinute>& worst = result_.worstMinutes;
  while (!minutes_.empty() && (all || minutes_.begin()->first + 60 <= judgedTo)) {
    const TroubleMinute m = minutes_.begin()->second;
    minutes_.erase(minutes_.begin());
    if (m.outerLosses + m.outerHigh == 0) continue;
    worst.push_back(m);
    std::sort(worst.begin(), worst.end(), WorseMinute);
    if (worst.size() > SessionDiagnosis::kWorstMinutes) worst.pop_back();
  }
}

SessionDiagnosis DiagnosisBuilder::Finish() {
  End(ProbeTarget::Gateway);
  End(ProbeTarget::Outer);
  // Episodes still open when the samples ended run to their last bad probe.
  for (ProbeTarget target : kProbeTargets) {
    for (EpisodeKind kind : kEpisodeKinds) {
      EpisodeWork& work = feeds_[Index(target)].work[Index(kind)];
      if (!work.open) continue;
      Close(target, kind,
            (work.episode.endSecond - work.episode.startSecond) * 1000 + work.startValueMs, true);
    }
  }
  FlushMinutes(true);
  result_.episodes = std::move(kept_);
  kept_.clear();
  std::sort(result_.episodes.begin(), result_.episodes.end(),
            [](const DiagnosedEpisode& a, const DiagnosedEpisode& b) {
              if (a.startSecond != b.startSecond) return a.startSecond < b.startSecond;
              return a.target < b.target;
            });
  const size_t outer = Index(ProbeTarget::Outer);
  const uint64_t losses = result_.OuterLosses();
  uint64_t highs = 0;
  for (uint64_t n : result_.highBy[outer]) highs += n;
  result_.anyTrouble = losses + highs > 0;
  result_.headline = losses > 0 ? ShareVerdict(result_.lossesBy[outer])
                                : ShareVerdict(result_.highBy[outer]);
  return std::move(result_);
}

SessionDiagnosis Diagnose(const std::vector<FlowSample>& gateway,
                          const std::vector<FlowSample>& outer, const DiagnosisOptions& options) {
  DiagnosisBuilder builder(options);
  size_t g = 0, o = 0;
  while (g < gateway.size() || o < outer.size()) {
    const bool takeGateway =
        o == outer.size() || (g < gateway.size() && gateway[g].second <= outer[o].second);
    if (takeGateway) {
      builder.Add(ProbeTarget::Gateway, gateway[g++]);
    } else {
      builder.Add(ProbeTarget::Outer, outer[o++]);
    }
  }
  return builder.Finish();
}

}  // namespace qv
