/*
 * Turns a session's diagnosis into the JSON text of the stop event's "diagnosis" object, built
 * with JsonObject's chained setters and Close. Counts kept per verdict become objects keyed by
 * VerdictKey, and each outage or high-ping stretch becomes its own object inside an array joined
 * by hand.
 */
#include "cli/outputs/diagnosis_json.h"

#include "core/diagnosis_text.h"
#include "core/flow_line.h"
#include "core/json_text.h"

namespace qv::cli {
namespace {

std::string ByVerdict(const std::array<uint64_t, kVerdictCount>& by) {
  JsonObject object;
  // One key per verdict, in the Verdict enum's order; the unsigned counts are cast to int64_t for
  // Int.
  for (size_t v = 0; v < kVerdictCount; ++v) object.Int(VerdictKey(Verdict(v)), int64_t(by[v]));
  return object.Close();
}

}  // namespace

std::string StretchJson(const Stretch& s) {
  JsonObject object;
  // The kind picks both the "kind" text and the name of the probe count: an outage gives
  // "lost_probes", any other kind "high_probes". Raw keeps open_at_end a JSON boolean instead of a
  // string.
  return object.Text("kind", s.kind == StretchKind::Outage ? "outage" : "high_ping")
      .Text("start", StampText(s.StartSecond()))
      .Int("start_ms", s.startMs)
      .Int("duration_ms", s.DurationMs())
      .Raw("open_at_end", s.openAtEnd ? "true" : "false")
      .Int(s.kind == StretchKind::Outage ? "lost_probes" : "high_probes", int64_t(s.badProbes))
      .Text("verdict", VerdictKey(s.verdict))
      .Close();
}

std::string DiagnosisJson(const SessionDiagnosis& d) {
  JsonObject longest;
  for (size_t v = 0; v < kVerdictCount; ++v) longest.Int(VerdictKey(Verdict(v)), d.longestOutageMs[v]);
  std::string stretches = "[";
  for (const Stretch& s : d.stretches) {
    // A comma goes before every object but the first, which a size above 1 detects because "["
    // alone has size 1; with no stretches the text is "[]".
    if (stretches.size() > 1) stretches += ',';
    stretches += StretchJson(s);
  }
  stretches += ']';
  JsonObject out;
  // Without trouble the verdict is "none", whatever headline holds.
  out.Text("verdict", d.anyTrouble ? VerdictKey(d.headline) : "none")
      .Text("gateway", GatewayReferenceKey(d.gateway))
      .Int("outer_probes", int64_t(d.losses.outerProbes))
      .Int("outer_losses", int64_t(d.OuterLosses()))
      .Int("gateway_probes", int64_t(d.losses.gatewayProbes))
      .Int("gateway_losses", int64_t(d.losses.gatewayLost))
      .Raw("outer_losses_by_verdict", ByVerdict(d.losses.lostBy))
      .Raw("outages", ByVerdict(d.stretchesBy[size_t(StretchKind::Outage)]))
      .Raw("high_ping_spells", ByVerdict(d.stretchesBy[size_t(StretchKind::HighPing)]))
      .Raw("longest_outage_ms", longest.Close())
      .Raw("stretches", stretches)
      .Int("stretches_left_out", int64_t(d.stretchesLeftOut));
  return out.Close();
}

}  // namespace qv::cli
