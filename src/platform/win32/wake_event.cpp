#include "platform/wake_event.h"

#include <windows.h>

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

void WakeEvent::Set() { SetEvent(AsHandle(native_)); }

void WakeEvent::Reset() { ResetEvent(AsHandle(native_)); }

bool WakeEvent::IsSet() const { return WaitForSingleObject(AsHandle(native_), 0) == WAIT_OBJECT_0; }

}  // namespace qv
