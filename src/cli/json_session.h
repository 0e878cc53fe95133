// A session whose standard output is the --json event stream instead of the live view.
#pragma once

#include <array>
#include <string>

#include "cli/output_channel.h"
#include "cli/outputs/fleet_outputs.h"
#include "core/diagnosis.h"
#include "core/live_diagnosis.h"
#include "core/session.h"

namespace qv::cli {

// Runs until the probe limit, a stop signal or a reader that has gone, then writes the stop's
// events (the stop with the diagnosis; with `report`, a report event after it) to `out`, and
// to `errors` what the end of a session says there. Returns the exit code. `diagnosis`, when
// given, is the one `outputs` was fed (FeedDiagnosis, before its outputs opened).
int RunJsonSession(const SessionSettings& settings, const SessionServices& services,
                   FleetOutputs& outputs, OutputChannel& out, OutputChannel& errors,
                   LiveDiagnosis* diagnosis = nullptr, const DiagnosisOptions* report = nullptr,
                   bool watchRoute = false);

}  // namespace qv::cli
