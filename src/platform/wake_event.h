// A manual-reset event that the platform's blocking waits (an ICMP reply, a name lookup) also
// wait on, so that a stop request ends such a wait at once instead of after its time-out.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>

namespace qv {

class WakeEvent {
 public:
  WakeEvent();
  ~WakeEvent();
  WakeEvent(const WakeEvent&) = delete;
  WakeEvent& operator=(const WakeEvent&) = delete;

  void Set();  // from any thread; stays set until Reset
  void Reset();
  // Without a system call: probes ask before every request.
  bool IsSet() const { return set_.load(std::memory_order_acquire); }
  // True as soon as the event is set, false when `interval` passed first.
  bool WaitFor(std::chrono::milliseconds interval) const;

  // What a platform wait includes: a descriptor that polls readable while the event is set
  // (POSIX), or the event's HANDLE (Win32).
  intptr_t native() const { return native_; }

 private:
  intptr_t native_;
  std::atomic<bool> set_{false};  // mirrors the native event, set first and cleared last
};

// Waits until one of the two is set; true when `first` is (checked first when both are).
bool WaitForFirst(const WakeEvent& first, const WakeEvent& second);

}  // namespace qv
