/*
 * Finds the icon windows under Wine's standalone tray windows and drives them, and the program's
 * pop-up menu, with posted messages. Posting returns at once, so ChooseFromPopupMenu polls for a
 * "#32768" menu window of the process before it sends any keys.
 */
#include "tray.h"

#include "poll.h"
#include "window_ops.h"

namespace qv::gui {
namespace {

BOOL CALLBACK CollectIcon(HWND window, LPARAM context) {
  char className[64] = "";
  GetClassNameA(window, className, sizeof className);
  if (IsWindowVisible(window) && lstrcmpA(className, "__winex11_tray_icon") == 0)
    reinterpret_cast<std::vector<HWND>*>(context)->push_back(window);
  return TRUE;
}

// Client coordinates (8, 8) inside the icon's window, sent as the mouse position of every click.
constexpr LPARAM kInsideIcon = MAKELPARAM(8, 8);

}  // namespace

std::vector<HWND> TrayIcons() {
  std::vector<HWND> icons;
  HWND tray = nullptr;
  while ((tray = FindWindowExA(nullptr, tray, "__winex11_standalone_tray", nullptr))) {
    if (IsWindowVisible(tray))
      EnumChildWindows(tray, CollectIcon, reinterpret_cast<LPARAM>(&icons));
  }
  return icons;
}

void DoubleClickTrayIcon(HWND icon) {
  // The order follows a real double click: the second press arrives as WM_LBUTTONDBLCLK, not as a
  // second WM_LBUTTONDOWN.
  PostMessageA(icon, WM_LBUTTONDOWN, MK_LBUTTON, kInsideIcon);
  PostMessageA(icon, WM_LBUTTONUP, 0, kInsideIcon);
  PostMessageA(icon, WM_LBUTTONDBLCLK, MK_LBUTTON, kInsideIcon);
  PostMessageA(icon, WM_LBUTTONUP, 0, kInsideIcon);
}

void RightClickTrayIcon(HWND icon) {
  PostMessageA(icon, WM_RBUTTONDOWN, MK_RBUTTON, kInsideIcon);
  PostMessageA(icon, WM_RBUTTONUP, 0, kInsideIcon);
}

bool ChooseFromPopupMenu(DWORD processId, int index) {
  HWND menu = WaitFor([&]() -> HWND {
    auto menus = TopLevelWindows(processId, "#32768");
    return menus.empty() ? nullptr : menus.front();
  });
  if (!menu) return false;
  // Index + 1 Down presses: index 0 gets one press to reach the first item, index 2 gets three,
  // then Return chooses it.
  for (int i = 0; i <= index; ++i) PostMessageA(menu, WM_KEYDOWN, VK_DOWN, 0);
  PostMessageA(menu, WM_KEYDOWN, VK_RETURN, 0);
  return true;
}

}  // namespace qv::gui
