// The program's icon in the notification area, shown for the length of a session.
#pragma once

#include <windows.h>

namespace qv::app {

class TrayIcon {
 public:
  ~TrayIcon() { Remove(); }
  void Show(HWND owner, HICON icon);  // tip "Quorvane", reports with kMsgTray
  void Remove();
  void ShowAgain();  // the task bar was re-created: add the icon again if it was shown
  bool shown() const { return shown_; }
  // The tray menu "[打开]" / "[退出]" at 3 pixels right of and below the mouse; returns the
  // chosen item's ID or 0.
  static int PopUpMenu(HWND owner);

 private:
  bool Add();
  HWND owner_ = nullptr;
  HICON icon_ = nullptr;
  bool shown_ = false;
};

}  // namespace qv::app
