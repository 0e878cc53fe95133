/*
 * Registers a window class under the executable's module only when it is not registered yet,
 * building it from the WindowClass description.
 */
#include "app/win/window_class.h"

namespace qv::app {

bool RegisterWindowClass(const WindowClass& windowClass) {
  HINSTANCE instance = GetModuleHandleW(nullptr);
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof(wc);
  if (GetClassInfoExW(instance, windowClass.name, &wc)) return true;
  wc = {};
  wc.cbSize = sizeof(wc);
  wc.lpfnWndProc = windowClass.proc;
  wc.hInstance = instance;
  wc.hIcon = windowClass.icon;
  wc.hIconSm = windowClass.smallIcon;
  wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  wc.hbrBackground = windowClass.solidBackground ? CreateSolidBrush(*windowClass.solidBackground)
                                                 : reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  wc.lpszClassName = windowClass.name;
  if (RegisterClassExW(&wc)) return true;
  // The class was not registered, so the new brush would otherwise leak; a registration lost to
  // one made concurrently still counts as success.
  if (windowClass.solidBackground) DeleteObject(wc.hbrBackground);
  return GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

}  // namespace qv::app
