/*
 * Guards a DiagnosisBuilder with a mutex; after the first Finish, Add drops probes and Finish
 * returns the stored result.
 */
#include "core/live_diagnosis.h"

#include "core/flow_line.h"

namespace qv {

void LiveDiagnosis::Add(ProbeTarget target, std::string_view timeText, int32_t latencyMs) {
  // The stamp is parsed before the lock is taken, so a refused line never waits on it.
  const int64_t second = StampSeconds(timeText);
  if (second < 0) return;
  std::lock_guard guard(mutex_);
  if (!finished_) builder_.Add(target, {second, latencyMs});
}

LineNow LiveDiagnosis::Now() const {
  std::lock_guard guard(mutex_);
  return builder_.Now();
}

SessionDiagnosis LiveDiagnosis::Finish() {
  std::lock_guard guard(mutex_);
  if (!finished_) result_ = builder_.Finish();
  finished_ = true;
  return result_;
}

}  // namespace qv
