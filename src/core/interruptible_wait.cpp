/*
 * Wraps one wake event: Request sets it and Reset clears it under the mutex, Requested reads it,
 * and WaitFor inverts the event's own timed wait.
 */
#include "core/interruptible_wait.h"

namespace qv {

void StopSignal::Request() {
  std::lock_guard guard(mutex_);
  wakeEvent_.Set();
}

bool StopSignal::Requested() const { return wakeEvent_.IsSet(); }

void StopSignal::Reset() {
  std::lock_guard guard(mutex_);
  wakeEvent_.Reset();
}

bool StopSignal::WaitFor(std::chrono::milliseconds interval) {
  return !wakeEvent_.WaitFor(interval);
}

}  // namespace qv
