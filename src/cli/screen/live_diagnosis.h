// The line's diagnosis in the terminal edition (fed by outputs/diagnosis_figures with every
// probe of the session): its options and its JSON for the stop event.
#pragma once

#include <string>

#include "core/live_diagnosis.h"
#include "core/settings_store.h"

namespace qv::cli {

// The session's thresholds and the outer host's high-ping ignore count: the diagnosis' spells
// of high ping are then the recorder's high-ping episodes of the outer host.
DiagnosisOptions SessionDiagnosisOptions(const std::array<RecordingRules, 2>& rules);

// "diagnosis" of the JSON stop event.
std::string DiagnosisJson(const SessionDiagnosis& diagnosis);
// One outage or high-ping spell as a JSON object.
std::string StretchJson(const Stretch& stretch);

}  // namespace qv::cli
