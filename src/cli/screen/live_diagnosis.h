// The diagnosis of a running session, fed probe by probe, for the final report and the
// JSON stop event.
#pragma once

#include <array>
#include <climits>
#include <mutex>
#include <string>

#include "cli/probe_feed.h"
#include "core/diagnosis.h"

namespace qv::cli {

class LiveDiagnosis : public ProbeListener {
 public:
  explicit LiveDiagnosis(const DiagnosisOptions& options) : builder_(options) {}
  void OnProbe(const ProbeUpdate& update) override;
  // Once the workers have ended.
  SessionDiagnosis Finish();

 private:
  std::mutex mutex_;
  DiagnosisBuilder builder_;
  std::array<int64_t, 2> latestSecond_ = {INT64_MIN, INT64_MIN};
};

// What the session's report uses: the session's thresholds, nothing ignored (a log directory
// alone does not tell the ignore counts, so the report of the directory agrees).
DiagnosisOptions SessionDiagnosisOptions(const std::array<int32_t, 2>& thresholdsMs);

// "diagnosis" of the JSON stop event.
std::string DiagnosisJson(const SessionDiagnosis& diagnosis);

}  // namespace qv::cli
