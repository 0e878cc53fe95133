#include "app/win/mailbox.h"

#include "app/win/owned_window_proc.h"
#include "app/win/window_class.h"
#include "app/window_contract.h"

namespace qv::app {
namespace {
constexpr UINT kLostWakeRetryMs = 250;
}  // namespace

bool MailboxWake::Create(std::function<void()> onWake, Poster poster) {
  if (!RegisterWindowClass({.name = kMailboxWindowClass, .proc = OwnedWindowProc<MailboxWake>})) {
    return false;
  }
  onWake_ = std::move(onWake);
  poster_ = poster;
  HWND window = CreateWindowExW(0, kMailboxWindowClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                GetModuleHandleW(nullptr), this);
  if (!window) return false;
  // The tick is the only way back for a wake-up that could not be posted: no tick, no mailbox.
  if (SetTimer(window, kIdTimerLostWake, kLostWakeRetryMs, nullptr) == 0) {
    DestroyWindow(window);
    return false;
  }
  return true;
}

void MailboxWake::Post() {
  // Called under the queue's lock, which Destroy's queue close takes first: the window is
  // still there. While this wake-up is lost the queue stays non-empty, so no later Post asks
  // again: the tick is the one way it arrives.
  HWND window = window_.load();
  if (!window || !poster_(window, kMsgMailboxWake, 0, 0)) lost_ = true;
}

void MailboxWake::Destroy(bool lastWake) {
  HWND window = window_.load();
  if (!window) return;
  if (lastWake && onWake_) onWake_();
  DestroyWindow(window);  // its WM_NCDESTROY forgets the handle
}

LRESULT MailboxWake::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
  const bool woken = message == kMsgMailboxWake ||
                     (message == WM_TIMER && wParam == kIdTimerLostWake && lost_.exchange(false));
  if (woken) {
    if (onWake_) onWake_();
    return 0;
  }
  return DefWindowProcW(window_.load(), message, wParam, lParam);
}

}  // namespace qv::app
