// Registering a window class, once per process: the first window of a kind registers its
// class, and every later one finds it registered (a class outlives its windows).
#pragma once

#include <windows.h>

#include <optional>

namespace qv::app {

struct WindowClass {
  const wchar_t* name = nullptr;
  WNDPROC proc = nullptr;
  HICON icon = nullptr;
  HICON smallIcon = nullptr;
  // The background: the dialog colour, or a solid colour whose brush the class keeps for the
  // rest of the process.
  std::optional<COLORREF> solidBackground = std::nullopt;
};

// True when the class is registered now, by this call or an earlier one.
bool RegisterWindowClass(const WindowClass& windowClass);

}  // namespace qv::app
