// A session whose standard output is the --json event stream instead of the live view.
#pragma once

#include <array>
#include <cstdio>
#include <string>

#include "cli/fleet_outputs.h"
#include "cli/live_diagnosis.h"
#include "core/session.h"

namespace qv::cli {

// Runs until the probe limit or a stop signal, then writes the stop's events (the stop with
// the diagnosis; with `report`, a report event after it). Returns the exit code.
int RunJsonSession(const SessionSettings& settings, const SessionServices& services,
                   FleetOutputs& outputs, std::FILE* out, LiveDiagnosis* diagnosis = nullptr,
                   const DiagnosisOptions* report = nullptr);

}  // namespace qv::cli
