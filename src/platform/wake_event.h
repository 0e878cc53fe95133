// A manual-reset event that the platform's blocking waits (an ICMP reply, a name lookup) also
// wait on, so that a stop request ends such a wait at once instead of after its time-out.
#pragma once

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
  bool IsSet() const;

  // What a platform wait includes: a descriptor that polls readable while the event is set
  // (POSIX), or the event's HANDLE (Win32).
  intptr_t native() const { return native_; }

 private:
  intptr_t native_;
};

}  // namespace qv
