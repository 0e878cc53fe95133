#include "cli/outputs/diagnosis_figures.h"

#include "core/flow_line.h"

namespace qv::cli {

void DiagnosisFigures::OnProbe(const ProbeUpdate& update) {
  diagnosis_.Add(update.target, update.timeText, update.latencyMs);
  // A stamp that cannot be read is left out of the diagnosis, and so of the outage times.
  const int64_t second = StampSeconds(update.timeText);
  if (second >= 0) book_.NoteDiagnosis(update.target, second, update.latencyMs, diagnosis_.Now());
}

}  // namespace qv::cli
