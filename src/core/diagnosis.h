// Where a fault lies: before the gateway (this computer, Wi-Fi, cable, router) or beyond it
// (the provider or further). The rules themselves are in diagnosis_rules.h, one function per
// rule; this file holds what they produce and the streaming bookkeeping that feeds them.
//
// Samples come from the flow lines, stamped in whole seconds when a probe's outcome was
// handled. Every probe is placed at its send time: the stamp less its round trip (less the
// 5 s wait for a failure), never before the previous probe of the same target was handled
// plus its one-second pause. That time is a lower bound of the true send time, so an outage
// starts after the last good probe was sent and no later than its first lost one.
#pragma once

#include <array>
#include <climits>
#include <cstdint>
#include <deque>
#include <optional>
#include <vector>

#include "core/diagnosis_rules.h"
#include "core/episodes.h"
#include "core/flow_line.h"
#include "core/probe_target.h"

namespace qv {

struct DiagnosisOptions {
  std::array<int32_t, 2> thresholdMs = {500, 500};  // per target: a reply above it is high
  std::array<int32_t, 2> ignoreCount = {0, 0};      // calm replies a high-ping spell ignores
};

// A stretch of the outer host's trouble: an outage (a run of lost probes, from the send of the
// first lost one to the send of the first good one, or to the end of the samples) or a spell
// of high ping (as the episode recorder opens and closes it).
enum class StretchKind : uint8_t { Outage = 0, HighPing = 1 };

struct Stretch {
  StretchKind kind = StretchKind::Outage;
  int64_t startMs = 0;  // on the stamps' clock: StampSeconds() * 1000
  int64_t endMs = 0;
  bool openAtEnd = false;   // still going when the samples ended
  uint64_t badProbes = 0;   // lost (outage) or high (spell) probes of the outer host
  OutageEvidence evidence;  // outages: what the gateway did meanwhile
  Verdict verdict = Verdict::Unknown;

  int64_t DurationMs() const { return endMs - startMs; }
  // The whole second it began in, for a time stamp.
  int64_t StartSecond() const { return startMs / 1000 - (startMs % 1000 < 0 ? 1 : 0); }
};

// One minute with trouble at the outer host.
struct TroubleMinute {
  int64_t minuteSecond = 0;  // its first second
  int32_t outerLosses = 0;
  int32_t outerHigh = 0;
  int32_t gatewayLosses = 0;
  int32_t gatewayHigh = 0;
};

struct SessionDiagnosis {
  Verdict headline = Verdict::Unknown;
  bool anyTrouble = false;  // an outer loss or high reply at all
  GatewayReference gateway = GatewayReference::Usable;
  LossFigures losses;  // what the headline rests on (diagnosis_rules.h)
  HighFigures highs;
  // Per kind: the stretches by verdict (all of them, also those left out of `stretches`).
  std::array<std::array<uint64_t, kVerdictCount>, 2> stretchesBy{};
  // The longest outage per verdict.
  std::array<int64_t, kVerdictCount> longestOutageMs{};
  std::vector<Stretch> stretches;  // in time order; the longest kKeptStretches of all
  uint64_t stretchesLeftOut = 0;
  std::vector<TroubleMinute> worstMinutes;  // most outer losses first, at most kWorstMinutes

  static constexpr size_t kKeptStretches = 2000;
  static constexpr size_t kWorstMinutes = 5;

  uint64_t OuterLosses() const { return losses.outerLost; }
  uint64_t Count(StretchKind kind) const;
};

// The line as it stands, for live views.
struct LineNow {
  bool anyTrouble = false;             // an outer loss or high reply so far
  bool outerDown = false;              // the outer host's latest probe was lost
  int64_t outageStartMs = 0;           // when down: send time of the outage's first lost probe
  int64_t outageMs = 0;                // when down: its length so far (to the latest stamp seen)
  Verdict verdict = Verdict::Unknown;  // of that outage when down, else of the session so far
  // When down: the outage is judged on its own (rules 2 and 3), so its verdict stands; else
  // the verdict is the rates' with it included, which later probes may change.
  bool outageJudged = false;
  GatewayReference gateway = GatewayReference::Usable;
};

// Feeds: samples of each target in their own time order, the two targets interleaved roughly
// by time. Probes are taken in send order once the other feed has gone far enough past them
// that nothing it still brings can have been sent earlier.
class DiagnosisBuilder {
 public:
  explicit DiagnosisBuilder(const DiagnosisOptions& options);
  void Add(ProbeTarget target, const FlowSample& sample);
  void End(ProbeTarget target);  // no more samples of it
  LineNow Now() const;           // what is known so far, the feeds left running
  SessionDiagnosis Finish();     // ends both feeds

 private:
  struct Probe {
    ProbeTarget target;
    int64_t sendMs;
    int64_t second;  // its stamp
    int32_t latencyMs;
  };
  struct Feed {
    std::deque<Probe> pending;  // placed, not yet taken
    int64_t latestSecond = INT64_MIN;
    bool ended = false;
    bool latestLost = false;
    int64_t runStartMs = 0;  // send of the first lost probe of the current run of losses
  };
  // The outer host's outage being taken. The gateway's probes count as evidence while the
  // outer host was surely down: sent at least a second after the outage's first lost probe
  // and at least a second before its latest lost one (send times are known to a second).
  struct OpenOutage {
    bool open = false;
    Stretch stretch;
    int64_t lastLostSendMs = 0;
    bool gatewayAnsweredBefore = false;
    std::deque<std::pair<int64_t, bool>> candidates;  // gateway: send, answered; not yet inside
    uint32_t insideProbes = 0;                        // the gateway's inside the outage so far
    uint32_t insideAnswered = 0;
    uint64_t gatewayProbes = 0;  // all of the gateway's since the outage began
    uint64_t gatewayLost = 0;
  };
  struct HighSpell {
    TargetEpisodes recorder;  // the episode rules, fed with the stamps' clock; open with it
    Stretch stretch;
    HighEvidence evidence;
  };

  void TakeReady(bool all);
  void Take(const Probe& probe);
  void TakeGateway(const Probe& probe);
  void TakeOuter(const Probe& probe);
  void AdmitCandidates();
  OutageEvidence EvidenceOf(const OpenOutage& outage) const;
  void CloseOutage(int64_t endMs, bool atEnd);
  void RecordHigh(const Probe& probe, bool high);
  void CloseSpell(int64_t endMs, bool atEnd);
  void Keep(const Stretch& stretch);
  void CountMinute(const Probe& probe);
  void FlushMinutes(int64_t beforeSecond);
  int64_t LatestMs() const;
  Verdict OpenOutageVerdict(bool& judged) const;

  DiagnosisOptions options_;
  std::array<Feed, 2> feeds_;
  SessionDiagnosis result_;                         // its counts grow as probes are taken
  GatewayState gatewayNow_ = GatewayState::NoData;  // the gateway's latest probe taken
  int64_t gatewayNowMs_ = INT64_MIN;
  OpenOutage outage_;
  HighSpell spell_;
  uint64_t briefOutages_ = 0;  // outages judged by the rates, verdict at the end
  int64_t longestBriefOutageMs_ = 0;
  std::vector<Stretch> kept_;  // a heap on duration while building
  TroubleMinute minute_;       // the minute being counted (probes come in send order)
  bool minuteOpen_ = false;
};

// Where a probe is placed: its send time on the stamps' clock (ms), from its stamp, its
// latency (-1: lost) and the previous stamp of the same target (INT64_MIN: none).
int64_t PlacedSendMs(int64_t second, int32_t latencyMs, int64_t previousSecond);

SessionDiagnosis Diagnose(const std::vector<FlowSample>& gateway,
                          const std::vector<FlowSample>& outer, const DiagnosisOptions& options);

}  // namespace qv
