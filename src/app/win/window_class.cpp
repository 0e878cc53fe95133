#include "app/win/window_class.h"

namespace qv::app {

bool RegisterWindowClass(const WindowClass& spec) {
  HINSTANCE instance = GetModuleHandleW(nullptr);
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof(wc);
  if (GetClassInfoExW(instance, spec.name, &wc)) return true;
  wc = {};
  wc.cbSize = sizeof(wc);
  wc.lpfnWndProc = spec.proc;
  wc.hInstance = instance;
  wc.hIcon = spec.icon;
  wc.hIconSm = spec.smallIcon;
  wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  wc.hbrBackground = spec.solidBackground ? CreateSolidBrush(*spec.solidBackground)
                                          : reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  wc.lpszClassName = spec.name;
  if (RegisterClassExW(&wc)) return true;
  if (spec.solidBackground) DeleteObject(wc.hbrBackground);
  return GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

}  // namespace qv::app
