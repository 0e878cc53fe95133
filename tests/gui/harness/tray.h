// The notification area as Wine's explorer shows it without a desktop shell: a top-level
// window of class "__winex11_standalone_tray" with one child window per icon. Mouse messages
// posted to an icon's window reach its program as the shell's notifications do, so the
// harness clicks the real icon that the program registered.
#pragma once

#include <windows.h>

#include <vector>

namespace qv::gui {

// The visible icon windows of the notification area (of every program in the Wine session;
// the GUI tests run one program at a time).
std::vector<HWND> TrayIcons();

void DoubleClickTrayIcon(HWND icon);
void RightClickTrayIcon(HWND icon);

// Chooses item `index` (0 = first) of the pop-up menu that `processId` shows, with the keys a
// user would press; false when no menu appeared.
bool ChooseFromPopupMenu(DWORD processId, int index);

}  // namespace qv::gui
