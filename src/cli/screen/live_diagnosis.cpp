/*
 * Feeds each probe into a diagnosis builder and turns the finished SessionDiagnosis into the JSON
 * object of the stop event. OnProbe and Finish share builder_ and the per-target latest seconds
 * under mutex_. The JSON uses one fixed key per verdict index.
 */
#include "cli/screen/live_diagnosis.h"

#include "cli/outputs/json_text.h"
#include "core/flow_line.h"

namespace qv::cli {
namespace {

// Indexed by Verdict value: DiagnosisJson uses the same index v for the count and the key, so the
// order must follow the enum.
constexpr std::array<std::string_view, kVerdictCount> kVerdictKeys = {
    "local", "beyond_gateway", "mixed", "gateway_only", "unknown"};

}  // namespace

void LiveDiagnosis::OnProbe(const ProbeUpdate& update) {
  // A time text that yields a negative second drops the probe before the lock is taken.
  const int64_t second = StampSeconds(update.timeText);
  if (second < 0) return;
  std::lock_guard guard(mutex_);
  // A wall clock set back would put the probe before its predecessor; the flow file keeps
  // it, the time axis cannot.
  int64_t& latest = latestSecond_[Index(update.target)];
  // Equal seconds pass, so several probes stamped with the same second all reach the builder.
  if (second < latest) return;
  latest = second;
  builder_.Add(update.target, {second, update.latencyMs});
}

SessionDiagnosis LiveDiagnosis::Finish() {
  std::lock_guard guard(mutex_);
  return builder_.Finish();
}

DiagnosisOptions SessionDiagnosisOptions(const std::array<int32_t, 2>& thresholdsMs) {
  DiagnosisOptions options;
  options.thresholdMs = thresholdsMs;
  return options;
}

std::string DiagnosisJson(const SessionDiagnosis& d) {
  // Only the outer target's losses, split by the gateway's state at the time of each loss.
  const auto& by = d.lossesBy[Index(ProbeTarget::Outer)];
  JsonObject losses;
  losses.Int("gateway_lost", int64_t(by[size_t(OtherState::Lost)]))
      .Int("gateway_slow", int64_t(by[size_t(OtherState::Slow)]))
      .Int("gateway_calm", int64_t(by[size_t(OtherState::Calm)]))
      .Int("no_gateway_data", int64_t(by[size_t(OtherState::NoData)]));
  JsonObject episodes, longest;
  for (size_t v = 0; v < kVerdictCount; ++v) {
    // Episodes of both targets are summed per verdict.
    episodes.Int(kVerdictKeys[v], int64_t(d.episodesBy[0][v] + d.episodesBy[1][v]));
    longest.Int(kVerdictKeys[v], d.longestOutageMs[v]);
  }
  JsonObject out;
  // Without any trouble the verdict is "none", whatever the headline field holds.
  out.Text("verdict", d.anyTrouble ? kVerdictKeys[size_t(d.headline)] : "none")
      .Int("outer_losses", int64_t(d.OuterLosses()))
      .Raw("outer_losses_by_gateway", losses.Close())
      .Raw("episodes", episodes.Close())
      .Raw("longest_outage_ms", longest.Close());
  return out.Close();
}

}  // namespace qv::cli
