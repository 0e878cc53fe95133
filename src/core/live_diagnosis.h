// The diagnosis of a running session, fed probe by probe from the workers' updates and read
// by the live views and, at the stop, by the final report. Safe to use from any thread.
#pragma once

#include <mutex>
#include <string_view>

#include "core/diagnosis.h"

namespace qv {

class LiveDiagnosis {
 public:
  explicit LiveDiagnosis(const DiagnosisOptions& options) : builder_(options) {}
  // A probe as its flow line tells it: the line's stamp and latency (-1: failed). Stamps that
  // cannot be read are left out, as the report leaves out such lines.
  void Add(ProbeTarget target, std::string_view timeText, int32_t latencyMs);
  LineNow Now() const;
  // Once the workers have ended; later probes are ignored, a second call gives the same.
  SessionDiagnosis Finish();

 private:
  mutable std::mutex mutex_;
  DiagnosisBuilder builder_;
  bool finished_ = false;
  SessionDiagnosis result_;
};

}  // namespace qv
