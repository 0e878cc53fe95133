// A stop request that sleeping threads wait on, so that a pause ends the moment a stop comes.
#pragma once

#include <chrono>
#include <mutex>

#include "platform/wake_event.h"

namespace qv {

// std::stop_token is not used for this: its callbacks rest on library semaphores that hang
// now and then under the Windows build's thread library (seen under Wine), and GCC 12's
// condition_variable_any stop-token wait can miss a request made just before it waits.
// Pauses wait on the platform event itself, so that the two probe workers, which wake at
// the same moment every second, do not contend for a lock.
class StopSignal {
 public:
  void Request() {
    std::lock_guard guard(mutex_);
    wakeEvent_.Set();
  }
  bool Requested() const { return wakeEvent_.IsSet(); }
  void Reset() {
    std::lock_guard guard(mutex_);
    wakeEvent_.Reset();
  }

  // True when the whole interval has passed, false when a stop was requested before or
  // during the wait.
  bool WaitFor(std::chrono::milliseconds interval) { return !wakeEvent_.WaitFor(interval); }

  // Set from the request on: platform waits (a probe's reply) include it to end at once.
  const WakeEvent& wake() const { return wakeEvent_; }

 private:
  WakeEvent wakeEvent_;
  std::mutex mutex_;  // orders Request against Reset
};

}  // namespace qv
