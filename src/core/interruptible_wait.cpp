#include "core/interruptible_wait.h"

namespace qv {

void StopSignal::Request() {
  std::lock_guard guard(mutex_);
  requested_ = true;
  wakeEvent_.Set();
  wake_.notify_all();
}

bool StopSignal::Requested() const {
  std::lock_guard guard(mutex_);
  return requested_;
}

void StopSignal::Reset() {
  std::lock_guard guard(mutex_);
  requested_ = false;
  wakeEvent_.Reset();
}

bool StopSignal::WaitFor(std::chrono::milliseconds interval) {
  std::unique_lock lock(mutex_);
  return !wake_.wait_for(lock, interval, [this] { return requested_; });
}

}  // namespace qv
