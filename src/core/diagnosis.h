// Where a fault lies: the outer host's losses and episodes held against the gateway's
// probes of the same seconds (and the gateway's against the outer host's). A loss of the
// outer host while the gateway failed too lies before the gateway (local: computer, Wi-Fi,
// cable, router); while the gateway answered calmly it lies beyond the gateway.
//
// Samples come from the flow lines, whose time stamp is taken when a probe's outcome is
// handled, in whole seconds. A probe stamped t with latency L (a failure counts as the 5 s
// wait) was therefore under way somewhere in [t - L, t + 1) seconds; two probes of the two
// targets meet when those spans overlap.
#pragma once

#include <array>
#include <cstdint>
#include <climits>
#include <deque>
#include <map>
#include <vector>

#include "core/episodes.h"
#include "core/flow_line.h"
#include "core/probe_target.h"

namespace qv {

// What the other target did during one probe of this target.
enum class OtherState : uint8_t { NoData = 0, Calm = 1, Slow = 2, Lost = 3 };
inline constexpr size_t kOtherStateCount = 4;

enum class Verdict : uint8_t {
  Local = 0,          // the gateway failed or was slow in the same seconds
  BeyondGateway = 1,  // the gateway answered calmly
  Mixed = 2,          // some seconds one way, some the other
  GatewayOnly = 3,    // a gateway episode while the outer host answered calmly
  Unknown = 4,        // no probe of the other target in those seconds
};
inline constexpr size_t kVerdictCount = 5;

struct DiagnosisOptions {
  std::array<int32_t, 2> thresholdMs = {500, 500};  // per target: a reply above it is high
  std::array<int32_t, 2> ignoreCount = {0, 0};      // calm replies an episode ignores, 0..3
};

struct DiagnosedEpisode {
  ProbeTarget target = ProbeTarget::Outer;
  EpisodeKind kind = EpisodeKind::Timeout;
  int64_t startSecond = 0;  // stamp of the probe that opened it
  int64_t endSecond = 0;    // stamp of its last bad probe
  int64_t durationMs = 0;   // as the recorder measures it, from the flow's whole seconds
  bool openAtEnd = false;   // still open when the samples ended
  int64_t badProbes = 0;
  Verdict verdict = Verdict::Unknown;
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
  // Per target: its lost probes and its high replies, by what the other target did then.
  std::array<std::array<uint64_t, kOtherStateCount>, 2> lossesBy{};
  std::array<std::array<uint64_t, kOtherStateCount>, 2> highBy{};
  // Per target: its episodes by verdict (all of them, also those left out of `episodes`).
  std::array<std::array<uint64_t, kVerdictCount>, 2> episodesBy{};
  // The longest time-out episode per verdict (outer host; the gateway's for GatewayOnly).
  std::array<int64_t, kVerdictCount> longestOutageMs{};
  std::vector<DiagnosedEpisode> episodes;  // in time order; the longest kKeptEpisodes of all
  uint64_t episodesLeftOut = 0;
  std::vector<TroubleMinute> worstMinutes;  // most outer losses first, at most kWorstMinutes
  Verdict headline = Verdict::Unknown;  // from the outer losses, else the outer high replies
  bool anyTrouble = false;              // an outer loss or high reply at all

  static constexpr size_t kKeptEpisodes = 2000;
  static constexpr size_t kWorstMinutes = 5;

  uint64_t OuterLosses() const;
  uint64_t EpisodeCount() const { return episodes.size() + episodesLeftOut; }
};

// The streaming form: samples of each target in their own time order, the two targets
// interleaved roughly by time (a probe is judged once the other target has gone 6 s past
// it, so memory stays small when the feeds keep in step).
class DiagnosisBuilder {
 public:
  explicit DiagnosisBuilder(const DiagnosisOptions& options);
  void Add(ProbeTarget target, const FlowSample& sample);
  void End(ProbeTarget target);  // no more samples of it
  SessionDiagnosis Finish();     // ends both feeds

 private:
  struct Span {
    int64_t startMs;
    int64_t endMs;
    int32_t latencyMs;
  };
  struct EpisodeWork {
    bool open = false;
    DiagnosedEpisode episode;
    int32_t calmCount = 0;
    int32_t startValueMs = 0;  // the opening latency (5000 for a failure)
    std::array<int64_t, kOtherStateCount> byOther{};
  };
  struct Feed {
    std::deque<FlowSample> pending;  // not judged yet
    std::deque<Span> recent;         // what the other feed's pending probes are held against
    int64_t latestSecond = INT64_MIN;
    bool ended = false;
    int64_t lastJudgedSecond = 0;
    std::array<EpisodeWork, 2> work;  // per EpisodeKind
  };

  void JudgeReady();
  void Judge(ProbeTarget target, const FlowSample& sample);
  OtherState OtherDuring(ProbeTarget other, const Span& span) const;
  void Record(ProbeTarget target, const FlowSample& sample, OtherState other);
  void Open(ProbeTarget target, EpisodeKind kind, const FlowSample& sample, int32_t startValue);
  void Close(ProbeTarget target, EpisodeKind kind, int64_t durationMs, bool atEnd);
  void CountMinute(ProbeTarget target, const FlowSample& sample);
  void FlushMinutes(bool all);
  void DropOldSpans();

  DiagnosisOptions options_;
  std::array<Feed, 2> feeds_;
  SessionDiagnosis result_;
  std::vector<DiagnosedEpisode> kept_;  // a heap on durationMs while building
  std::map<int64_t, TroubleMinute> minutes_;  // minutes a feed may still add to
};

SessionDiagnosis Diagnose(const std::vector<FlowSample>& gateway,
                          const std::vector<FlowSample>& outer, const DiagnosisOptions& options);

}  // namespace qv
