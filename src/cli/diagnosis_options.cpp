/*
 * Copies each target's threshold and high-ping ignore count from the recording rules into the
 * diagnosis options, slot by target index.
 */
#include "cli/diagnosis_options.h"

namespace qv::cli {

DiagnosisOptions SessionDiagnosisOptions(const std::array<RecordingRules, 2>& rules) {
  DiagnosisOptions options;
  for (ProbeTarget target : kProbeTargets) {
    options.thresholdMs[Index(target)] = rules[Index(target)].thresholdMs;
    options.ignoreCount[Index(target)] = rules[Index(target)].highPingIgnore;
  }
  return options;
}

}  // namespace qv::cli
