/*
 * Wraps a manual-reset Windows event together with the atomic flag set_: Set stores the flag
 * before signalling, and Reset clears the event before the flag.
 */
#include "platform/wake_event.h"

#include <windows.h>

#include <algorithm>
#include <cstdlib>

namespace qv {

namespace {
HANDLE AsHandle(intptr_t native) { return reinterpret_cast<HANDLE>(native); }
}  // namespace

WakeEvent::WakeEvent()
    : native_(reinterpret_cast<intptr_t>(CreateEventW(nullptr, TRUE, FALSE, nullptr))) {
  if (native_ == 0) std::abort();
}

WakeEvent::~WakeEvent() { CloseHandle(AsHandle(native_)); }

void WakeEvent::Set() {
  set_.store(true, std::memory_order_release);
  SetEvent(AsHandle(native_));
}

void WakeEvent::Reset() {
  ResetEvent(AsHandle(native_));
  set_.store(false, std::memory_order_release);
}

bool WakeEvent::WaitFor(std::chrono::milliseconds interval) const {
  if (IsSet()) return true;
  // A zero or negative interval only polls, and a longer one is capped just below INFINITE so a
  // finite interval never waits forever.
  const DWORD ms =
      interval.count() <= 0 ? 0 : DWORD(std::min<int64_t>(interval.count(), INFINITE - 1));
  return WaitForSingleObject(AsHandle(native_), ms) == WAIT_OBJECT_0;
}

bool WaitForFirst(const WakeEvent& first, const WakeEvent& second) {
  const HANDLE events[2] = {AsHandle(first.native()), AsHandle(second.native())};
  // Waits only when neither is set yet; the result is false when only the second one woke the
  // wait.
  if (!first.IsSet() && !second.IsSet()) WaitForMultipleObjects(2, events, FALSE, INFINITE);
  return first.IsSet();
}

}  // namespace qv
