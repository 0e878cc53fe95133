// The line's diagnosis in the terminal edition: fed by every probe of the session, read by
// the live screen, the final report and the JSON stop event.
#pragma once

#include <string>

#include "cli/probe_feed.h"
#include "core/live_diagnosis.h"
#include "core/settings_store.h"

namespace qv::cli {

class DiagnosisListener : public ProbeListener {
 public:
  explicit DiagnosisListener(LiveDiagnosis& diagnosis) : diagnosis_(diagnosis) {}
  void OnProbe(const ProbeUpdate& update) override {
    diagnosis_.Add(update.target, update.timeText, update.latencyMs);
  }

 private:
  LiveDiagnosis& diagnosis_;
};

// The session's thresholds and the outer host's high-ping ignore count: the diagnosis' spells
// of high ping are then the recorder's high-ping episodes of the outer host.
DiagnosisOptions SessionDiagnosisOptions(const std::array<RecordingRules, 2>& rules);

// "diagnosis" of the JSON stop event.
std::string DiagnosisJson(const SessionDiagnosis& diagnosis);
// One outage or high-ping spell as a JSON object.
std::string StretchJson(const Stretch& stretch);

}  // namespace qv::cli
