// Waiting on a thread that owns windows without freezing them.
#pragma once

#include <windows.h>

#include <cstdint>

namespace qv::app {

// Waits `interval` in `unit` (0 ms, 1 s, 2 min, 3 h) while dispatching the thread's window
// messages, every pending one per wake-up. Returns true when the interval passed, false when
// `wake` (optional) was signalled first.
bool PumpedWait(int32_t interval, int32_t unit, HANDLE wake = nullptr);

// Dispatches every message waiting for the calling thread. A WM_QUIT met here is posted again
// for the message loop. Returns false when it met one.
bool PumpPendingMessages();

}  // namespace qv::app
