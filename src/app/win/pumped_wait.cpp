#include "app/win/pumped_wait.h"

namespace qv::app {
namespace {

double UnitFactor(int32_t unit) {
  switch (unit) {
    case 1:
      return 1000.0;
    case 2:
      return 60000.0;
    case 3:
      return 3600000.0;
    default:
      return 1.0;
  }
}

struct Handle {
  HANDLE value;
  ~Handle() {
    if (value) CloseHandle(value);
  }
};

}  // namespace

bool PumpPendingMessages() {
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) {
      PostQuitMessage(static_cast<int>(msg.wParam));
      return false;
    }
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  return true;
}

bool PumpedWait(int32_t interval, int32_t unit, HANDLE wake) {
  LARGE_INTEGER due;
  due.QuadPart = static_cast<LONGLONG>(interval * UnitFactor(unit) * -10000.0);
  Handle timer{CreateWaitableTimerW(nullptr, FALSE, nullptr)};
  if (!timer.value) return true;
  if (due.QuadPart >= 0) due.QuadPart = -1;  // zero or negative intervals: at once
  SetWaitableTimer(timer.value, &due, 0, nullptr, nullptr, FALSE);
  HANDLE handles[2] = {timer.value, wake};
  DWORD count = wake ? 2 : 1;
  for (;;) {
    DWORD result =
        MsgWaitForMultipleObjectsEx(count, handles, INFINITE, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
    if (result == WAIT_OBJECT_0) return true;
    if (wake && result == WAIT_OBJECT_0 + 1) return false;
    if (result == WAIT_OBJECT_0 + count) {
      if (PumpPendingMessages()) continue;
      // The message loop is ending (WM_QUIT posted again for it): wait on without messages,
      // which would otherwise wake this wait again and again.
      DWORD plain = WaitForMultipleObjects(count, handles, FALSE, INFINITE);
      return !(wake && plain == WAIT_OBJECT_0 + 1);
    }
    return true;  // WAIT_FAILED: nothing sensible to wait on
  }
}

}  // namespace qv::app
