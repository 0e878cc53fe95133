// The options of the terminal edition's live diagnosis, from the session's recording rules.
#pragma once

#include <array>

#include "core/diagnosis.h"
#include "core/settings_store.h"

namespace qv::cli {

// The session's thresholds and the outer host's high-ping ignore count: the diagnosis' spells
// of high ping are then the recorder's high-ping episodes of the outer host.
DiagnosisOptions SessionDiagnosisOptions(const std::array<RecordingRules, 2>& rules);

}  // namespace qv::cli
