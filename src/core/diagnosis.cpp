#include "core/diagnosis.h"

#include <algorithm>

#include "core/flow_merge.h"

namespace qv {
namespace {

constexpr int32_t kFailureWaitMs = 5000;  // a failed probe waited its full time-out
constexpr int64_t kPauseMs = 1000;        // between a probe's stamp and the next send
// A stamp is taken after the result file is written, and a wait may overrun its time-out a
// little: a send placed by its stamp alone is taken this much earlier to stay a lower bound.
constexpr int64_t kHandlingAllowanceMs = 1000;
// How far a placed send may lie before the true one (the stamps are whole seconds).
constexpr int64_t kSendUncertaintyMs = 1500;
constexpr int64_t kHighContextMs = 3000;  // the gateway's latest probe speaks for this long
// A feed that runs ahead alone (the other target not probed) is taken all the same.
constexpr size_t kMaxPending = 4096;

bool LongerFirst(const Stretch& a, const Stretch& b) {
  return a.DurationMs() > b.DurationMs();  // as a heap: the shortest kept stretch on top
}

bool WorseMinute(const TroubleMinute& a, const TroubleMinute& b) {
  if (a.outerLosses != b.outerLosses) return a.outerLosses > b.outerLosses;
  if (a.outerHigh != b.outerHigh) return a.outerHigh > b.outerHigh;
  return a.minuteSecond < b.minuteSecond;
}

int64_t FloorDiv(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

// Where the brief losses go: all to their verdict, a mixed one split by the rates.
void PutBriefLosses(LossFigures& l) {
  const uint64_t lost = l.brief.outerLost;
  if (l.briefVerdict == Verdict::Mixed) {
    const uint64_t local = LocallyExplained(l.brief);
    l.lostBy[size_t(Verdict::Local)] += local;
    l.lostBy[size_t(Verdict::BeyondGateway)] += lost - local;
  } else {
    l.lostBy[size_t(l.briefVerdict)] += lost;
  }
}

uint64_t HighCount(const HighEvidence& e) {
  uint64_t n = 0;
  for (uint64_t k : e.outerHighBy) n += k;
  return n;
}

// Puts the brief losses where the rates place them and gives the session's verdict.
Verdict Conclude(LossFigures& l, const HighFigures& highs, GatewayReference reference) {
  if (l.outerLost == 0) return HighVerdict(highs.all);
  l.briefVerdict = BriefLossVerdict(l.brief, reference);
  PutBriefLosses(l);
  return LossHeadline(l);
}

}  // namespace

int64_t PlacedSendMs(int64_t second, int32_t latencyMs, int64_t previousSecond) {
  const int64_t sendMs =
      second * 1000 - (latencyMs < 0 ? kFailureWaitMs : latencyMs) - kHandlingAllowanceMs;
  return previousSecond == INT64_MIN ? sendMs : std::max(sendMs, previousSecond * 1000 + kPauseMs);
}

uint64_t SessionDiagnosis::Count(StretchKind kind) const {
  uint64_t n = 0;
  for (uint64_t k : stretchesBy[size_t(kind)]) n += k;
  return n;
}

DiagnosisBuilder::DiagnosisBuilder(const DiagnosisOptions& options) : options_(options) {
  RecordingRules& rules = spell_.recorder.rules;
  rules.recordHighPing = true;
  rules.thresholdMs = options.thresholdMs[Index(ProbeTarget::Outer)];
  rules.highPingIgnore = std::clamp(options.ignoreCount[Index(ProbeTarget::Outer)], 0, 3);
}

void DiagnosisBuilder::Add(ProbeTarget target, const FlowSample& sample) {
  Feed& feed = feeds_[Index(target)];
  // A wall clock set back puts a probe before its predecessor: the axis cannot hold it.
  if (feed.ended || sample.second < feed.latestSecond) return;
  const bool lost = sample.latencyMs < 0;
  const int64_t sendMs = PlacedSendMs(sample.second, sample.latencyMs, feed.latestSecond);
  feed.pending.push_back({target, sendMs, sample.second, sample.latencyMs});
  feed.latestSecond = sample.second;
  if (lost && !feed.latestLost) feed.runStartMs = sendMs;
  feed.latestLost = lost;
  TakeReady(false);
}

void DiagnosisBuilder::End(ProbeTarget target) {
  feeds_[Index(target)].ended = true;
  TakeReady(false);
}

// Takes probes in send order while no probe still to come from the other feed can have been
// sent earlier: its next probe is sent at least a pause after its latest stamp.
void DiagnosisBuilder::TakeReady(bool all) {
  for (;;) {
    Feed& g = feeds_[Index(ProbeTarget::Gateway)];
    Feed& o = feeds_[Index(ProbeTarget::Outer)];
    if (g.pending.empty() && o.pending.empty()) return;
    const bool takeGateway =
        o.pending.empty() ||
        (!g.pending.empty() && g.pending.front().sendMs <= o.pending.front().sendMs);
    Feed& from = takeGateway ? g : o;
    const Feed& other = takeGateway ? o : g;
    const Probe probe = from.pending.front();
    const bool safe =
        all || other.ended || !other.pending.empty() ||
        (other.latestSecond != INT64_MIN && probe.sendMs <= other.latestSecond * 1000 + kPauseMs) ||
        from.pending.size() > kMaxPending;
    if (!safe) return;
    from.pending.pop_front();
    Take(probe);
  }
}

void DiagnosisBuilder::Take(const Probe& probe) {
  if (probe.target == ProbeTarget::Gateway) {
    TakeGateway(probe);
  } else {
    TakeOuter(probe);
  }
  CountMinute(probe);
}

void DiagnosisBuilder::TakeGateway(const Probe& p) {
  const bool lost = p.latencyMs < 0;
  const bool high = !lost && p.latencyMs > options_.thresholdMs[Index(ProbeTarget::Gateway)];
  LossFigures& l = result_.losses;
  ++l.gatewayProbes;
  l.gatewayLost += lost;
  l.gatewayAnswered += !lost;
  result_.highs.gatewayHigh += high;
  gatewayNow_ = lost ? GatewayState::Lost : high ? GatewayState::Slow : GatewayState::Calm;
  gatewayNowMs_ = p.sendMs;
  if (!outage_.open) {
    ++l.brief.gatewayProbes;
    l.brief.gatewayLost += lost;
    return;
  }
  ++outage_.gatewayProbes;
  outage_.gatewayLost += lost;
  if (p.sendMs >= outage_.stretch.startMs + kSendUncertaintyMs) {
    outage_.candidates.emplace_back(p.sendMs, !lost);
  }
}

void DiagnosisBuilder::TakeOuter(const Probe& p) {
  const bool lost = p.latencyMs < 0;
  const bool high = !lost && p.latencyMs > options_.thresholdMs[Index(ProbeTarget::Outer)];
  LossFigures& l = result_.losses;
  ++l.outerProbes;
  l.outerLost += lost;
  if (lost) {
    if (!outage_.open) {
      outage_ = OpenOutage{};
      outage_.open = true;
      outage_.stretch.kind = StretchKind::Outage;
      outage_.stretch.startMs = p.sendMs;
      outage_.gatewayAnsweredBefore = l.gatewayAnswered > 0;
    }
    ++outage_.stretch.badProbes;
    outage_.lastLostSendMs = p.sendMs;
    AdmitCandidates();
  } else {
    if (outage_.open) CloseOutage(p.sendMs, false);
    ++l.brief.outerProbes;
  }
  RecordHigh(p, high);
}

// Gateway probes sent at least a second before the latest lost probe are inside the outage.
void DiagnosisBuilder::AdmitCandidates() {
  const int64_t insideTo = outage_.lastLostSendMs - kSendUncertaintyMs;
  while (!outage_.candidates.empty() && outage_.candidates.front().first <= insideTo) {
    ++outage_.insideProbes;
    outage_.insideAnswered += outage_.candidates.front().second;
    outage_.candidates.pop_front();
  }
}

OutageEvidence DiagnosisBuilder::EvidenceOf(const OpenOutage& outage) const {
  const LossFigures& l = result_.losses;
  OutageEvidence e;
  e.lostProbes = outage.stretch.badProbes;
  e.gatewayProbes = outage.insideProbes;
  e.gatewayAnswered = outage.insideAnswered;
  e.gatewayAnsweredBefore = outage.gatewayAnsweredBefore;
  e.outerProbesBefore = l.brief.outerProbes;
  e.outerLostBefore = l.brief.outerLost;
  e.baselineProbes = l.brief.gatewayProbes;
  e.baselineLost = l.brief.gatewayLost;
  return e;
}

void DiagnosisBuilder::CloseOutage(int64_t endMs, bool atEnd) {
  Stretch s = outage_.stretch;
  s.endMs = std::max(endMs, s.startMs);
  s.openAtEnd = atEnd;
  s.evidence = EvidenceOf(outage_);
  LossFigures& l = result_.losses;
  const std::optional<Verdict> verdict =
      LongAndRare(s.evidence) ? OutageVerdict(s.evidence, GatewayReferenceOf(l)) : std::nullopt;
  s.evidence.judgedAlone = verdict.has_value();
  if (verdict) {
    s.verdict = *verdict;
    l.lostBy[size_t(s.verdict)] += s.badProbes;
    ++result_.stretchesBy[size_t(StretchKind::Outage)][size_t(s.verdict)];
    int64_t& longest = result_.longestOutageMs[size_t(s.verdict)];
    longest = std::max(longest, s.DurationMs());
  } else {
    // Too short or too common to stand alone: its losses, and the gateway's meanwhile, go to
    // the rates; its verdict is theirs, known at the end.
    l.brief.outerProbes += s.badProbes;
    l.brief.outerLost += s.badProbes;
    l.brief.gatewayProbes += outage_.gatewayProbes;
    l.brief.gatewayLost += outage_.gatewayLost;
    ++briefOutages_;
    longestBriefOutageMs_ = std::max(longestBriefOutageMs_, s.DurationMs());
  }
  outage_ = OpenOutage{};
  Keep(s);
}

// The high-ping spell follows the episode recorder's own rules (threshold, calm replies
// ignored, a failure ends it at once), fed with the stamps instead of the uptime clock.
void DiagnosisBuilder::RecordHigh(const Probe& p, bool high) {
  TargetEpisodes& recorder = spell_.recorder;
  const bool wasOpen = recorder.open[Index(EpisodeKind::HighPing)];
  const EpisodeClock clock{[&] { return p.second * 10'000'000; }, [] { return std::string(); }};
  const std::vector<ClosedEpisode> closed = RecordEpisodes(recorder, p.latencyMs, clock);
  if (!closed.empty()) CloseSpell(p.sendMs, false);
  const bool isOpen = recorder.open[Index(EpisodeKind::HighPing)];
  // The spells are kept here; the recorder needs only the record of an open one.
  if (!isOpen) recorder.lists[Index(EpisodeKind::HighPing)].clear();
  if (isOpen && !wasOpen) {
    spell_.stretch = Stretch{};
    spell_.stretch.kind = StretchKind::HighPing;
    spell_.stretch.startMs = p.sendMs;
    spell_.evidence = HighEvidence{};
  }
  if (!high) return;
  const GatewayState gateway =
      gatewayNowMs_ >= p.sendMs - kHighContextMs ? gatewayNow_ : GatewayState::NoData;
  ++result_.highs.all.outerHighBy[size_t(gateway)];
  if (isOpen) {
    ++spell_.evidence.outerHighBy[size_t(gateway)];
    ++spell_.stretch.badProbes;
  }
}

void DiagnosisBuilder::CloseSpell(int64_t endMs, bool atEnd) {
  Stretch s = spell_.stretch;
  s.endMs = std::max(endMs, s.startMs);
  s.openAtEnd = atEnd;
  s.verdict = HighVerdict(spell_.evidence);
  ++result_.stretchesBy[size_t(StretchKind::HighPing)][size_t(s.verdict)];
  Keep(s);
}

// Keeps the longest stretches only, so that a flapping line cannot grow the list unbounded.
void DiagnosisBuilder::Keep(const Stretch& stretch) {
  if (kept_.size() < SessionDiagnosis::kKeptStretches) {
    kept_.push_back(stretch);
    std::push_heap(kept_.begin(), kept_.end(), LongerFirst);
    return;
  }
  ++result_.stretchesLeftOut;
  if (stretch.DurationMs() > kept_.front().DurationMs()) {
    std::pop_heap(kept_.begin(), kept_.end(), LongerFirst);
    kept_.back() = stretch;
    std::push_heap(kept_.begin(), kept_.end(), LongerFirst);
  }
}

// Probes come in send order, so one minute is counted at a time.
void DiagnosisBuilder::CountMinute(const Probe& p) {
  const int64_t minute = FloorDiv(FloorDiv(p.sendMs, 1000), 60) * 60;
  FlushMinutes(minute);
  const bool lost = p.latencyMs < 0;
  const bool high = !lost && p.latencyMs > options_.thresholdMs[Index(p.target)];
  if (!lost && !high) return;
  if (!minuteOpen_) {
    minute_ = TroubleMinute{};
    minute_.minuteSecond = minute;
    minuteOpen_ = true;
  }
  if (p.target == ProbeTarget::Outer) {
    minute_.outerLosses += lost;
    minute_.outerHigh += high;
  } else {
    minute_.gatewayLosses += lost;
    minute_.gatewayHigh += high;
  }
}

void DiagnosisBuilder::FlushMinutes(int64_t beforeSecond) {
  if (!minuteOpen_ || minute_.minuteSecond >= beforeSecond) return;
  minuteOpen_ = false;
  if (minute_.outerLosses + minute_.outerHigh == 0) return;
  std::vector<TroubleMinute>& worst = result_.worstMinutes;
  worst.push_back(minute_);
  std::sort(worst.begin(), worst.end(), WorseMinute);
  if (worst.size() > SessionDiagnosis::kWorstMinutes) worst.pop_back();
}

int64_t DiagnosisBuilder::LatestMs() const {
  int64_t latest = INT64_MIN;
  for (const Feed& feed : feeds_) {
    if (feed.latestSecond != INT64_MIN) latest = std::max(latest, feed.latestSecond * 1000);
  }
  return latest;
}

Verdict DiagnosisBuilder::OpenOutageVerdict(bool& judged) const {
  const LossFigures& l = result_.losses;
  const GatewayReference reference = GatewayReferenceOf(l);
  judged = false;
  if (!outage_.open) return Verdict::Unknown;
  const OutageEvidence e = EvidenceOf(outage_);
  if (LongAndRare(e)) {
    if (const std::optional<Verdict> verdict = OutageVerdict(e, reference)) {
      judged = true;
      return *verdict;
    }
  }
  LossFigures withIt = l;
  withIt.brief.outerProbes += e.lostProbes;
  withIt.brief.outerLost += e.lostProbes;
  withIt.brief.gatewayProbes += outage_.gatewayProbes;
  withIt.brief.gatewayLost += outage_.gatewayLost;
  return BriefLossVerdict(withIt.brief, reference);
}

LineNow DiagnosisBuilder::Now() const {
  LineNow now;
  const LossFigures& l = result_.losses;
  now.gateway = GatewayReferenceOf(l);
  const Feed& outer = feeds_[Index(ProbeTarget::Outer)];
  now.anyTrouble = l.outerLost + HighCount(result_.highs.all) > 0 || outer.latestLost;
  now.outerDown = outer.latestLost;
  if (now.outerDown) {
    now.outageStartMs = outer.runStartMs;
    now.outageMs = std::max<int64_t>(LatestMs() - outer.runStartMs, 0);
    // The outage as far as it has been taken; not yet taken, nothing is known of it.
    now.verdict = outage_.open && outage_.stretch.startMs == outer.runStartMs
                      ? OpenOutageVerdict(now.outageJudged)
                      : Verdict::Unknown;
    return now;
  }
  LossFigures asTheyStand = l;
  now.verdict =
      now.anyTrouble ? Conclude(asTheyStand, result_.highs, now.gateway) : Verdict::Unknown;
  return now;
}

SessionDiagnosis DiagnosisBuilder::Finish() {
  feeds_[0].ended = feeds_[1].ended = true;
  TakeReady(true);
  const int64_t latest = LatestMs();
  if (outage_.open) CloseOutage(latest, true);
  if (spell_.recorder.open[Index(EpisodeKind::HighPing)]) CloseSpell(latest, true);
  FlushMinutes(INT64_MAX);

  LossFigures& l = result_.losses;
  result_.gateway = GatewayReferenceOf(l);
  result_.headline = Conclude(l, result_.highs, result_.gateway);
  result_.stretchesBy[size_t(StretchKind::Outage)][size_t(l.briefVerdict)] += briefOutages_;
  int64_t& longest = result_.longestOutageMs[size_t(l.briefVerdict)];
  longest = std::max(longest, longestBriefOutageMs_);
  for (Stretch& s : kept_) {
    if (s.kind == StretchKind::Outage && !s.evidence.judgedAlone) s.verdict = l.briefVerdict;
  }
  result_.anyTrouble = l.outerLost + HighCount(result_.highs.all) > 0;

  result_.stretches = std::move(kept_);
  kept_.clear();
  std::sort(result_.stretches.begin(), result_.stretches.end(),
            [](const Stretch& a, const Stretch& b) {
              if (a.startMs != b.startMs) return a.startMs < b.startMs;
              return a.kind < b.kind;
            });
  return std::move(result_);
}

SessionDiagnosis Diagnose(const std::vector<FlowSample>& gateway,
                          const std::vector<FlowSample>& outer, const DiagnosisOptions& options) {
  DiagnosisBuilder builder(options);
  const std::array<const std::vector<FlowSample>*, 2> feeds = {&gateway, &outer};
  std::array<size_t, 2> read{};
  MergeByTime(
      [&](ProbeTarget t, FlowSample& sample) {
        const std::vector<FlowSample>& feed = *feeds[Index(t)];
        if (read[Index(t)] == feed.size()) return false;
        sample = feed[read[Index(t)]++];
        return true;
      },
      [&](ProbeTarget t, const FlowSample& sample) { builder.Add(t, sample); },
      [](ProbeTarget) {});  // Finish ends both feeds
  return builder.Finish();
}

}  // namespace qv
