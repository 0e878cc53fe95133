// Polling for an effect of another process: every check is repeated in 20 ms steps until it
// holds or its time runs out. The program under test answers asynchronously, so a fixed sleep
// would be either too short on a loaded machine or a waste of time on an idle one.
#pragma once

#include <windows.h>

#include <chrono>

namespace qv::gui {

inline constexpr int kDefaultWaitMs = 30000;  // only a failing check waits this long

// Calls `check` until its result is truthy or `limitMs` have passed; returns the last result.
template <class Check>
auto WaitFor(Check check, int limitMs = kDefaultWaitMs) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
  for (;;) {
    auto result = check();
    if (result || std::chrono::steady_clock::now() > end) return result;
    Sleep(20);
  }
}

}  // namespace qv::gui
