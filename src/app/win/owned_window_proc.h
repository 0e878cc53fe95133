// The window procedure of a window that a C++ object owns: the object comes in through
// CreateWindowEx's last argument, is kept in GWLP_USERDATA, and gets every message from
// WM_NCCREATE's on in its Handle; it learns its HWND at WM_NCCREATE and loses it at
// WM_NCDESTROY. Owner needs a member `HWND window_` and
// `LRESULT Handle(UINT, WPARAM, LPARAM)`; a private one is reached by declaring
// `template <typename> friend LRESULT CALLBACK OwnedWindowProc(HWND, UINT, WPARAM, LPARAM);`.
// An object that lives exactly as long as its window (made by its opening function) also has
// `void OnFinalMessage()`, called last, after which it may delete itself.
#pragma once

#include <windows.h>

namespace qv::app {

template <typename Owner>
LRESULT CALLBACK OwnedWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
    auto* owner = static_cast<Owner*>(create->lpCreateParams);
    owner->window_ = window;
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(owner));
  }
  auto* owner = reinterpret_cast<Owner*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (!owner) return DefWindowProcW(window, message, wParam, lParam);
  if (message == WM_NCDESTROY) {
    SetWindowLongPtrW(window, GWLP_USERDATA, 0);
    owner->window_ = nullptr;
    const LRESULT result = DefWindowProcW(window, message, wParam, lParam);
    if constexpr (requires { owner->OnFinalMessage(); }) owner->OnFinalMessage();
    return result;
  }
  return owner->Handle(message, wParam, lParam);
}

// The object behind a window of this thread that OwnedWindowProc<Owner> serves, or nullptr.
template <typename Owner>
Owner* OwnerOf(HWND window) {
  return window ? reinterpret_cast<Owner*>(GetWindowLongPtrW(window, GWLP_USERDATA)) : nullptr;
}

// This thread's top-level window of `className` (windows of one kind that the program keeps
// one of at a time), or nullptr.
HWND FindThreadWindow(const wchar_t* className);

}  // namespace qv::app
