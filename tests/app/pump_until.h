// Dispatching this thread's window messages until a condition holds, for tests of windows
// that workers hand their results to.
#pragma once

#include <windows.h>

#include <chrono>

namespace qv::app::test {

template <class Check>
bool PumpUntil(Check check, int limitMs = 30000) {  // only a failing check waits long
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
  for (;;) {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
    if (check()) return true;
    if (std::chrono::steady_clock::now() > end) return false;
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
  }
}

// Dispatches what is waiting now and for `ms` more.
inline void PumpFor(int ms) {
  PumpUntil([] { return false; }, ms);
}

}  // namespace qv::app::test
