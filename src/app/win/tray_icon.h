// The program's icon in the notification area, shown for the length of a session; its
// picture can change while shown, and it can show a balloon.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

namespace qv::app {

class TrayIcon {
 public:
  ~TrayIcon() { Remove(); }
  void Show(HWND owner, HICON icon);  // tip "Quorvane", reports with kMsgTray
  void Remove();
  void ShowAgain();  // the task bar was re-created: add the icon again if it was shown
  // Another picture; kept for ShowAgain and for the next Show.
  void SetIcon(HICON icon);
  // An information balloon (GBK texts). Wine's shell keeps no balloon a test could read, so
  // the owner window also carries the last balloon's text and a count as properties
  // (kBalloonTextProperty, kBalloonCountProperty in window_contract.h) until Remove.
  void ShowBalloon(std::string_view title, std::string_view text);
  bool shown() const { return shown_; }
  // The tray menu "[打开]" / "[退出]" at 3 pixels right of and below the mouse; returns the
  // chosen item's ID or 0.
  static int PopUpMenu(HWND owner);

 private:
  bool Add();
  void PublishBalloon(const std::wstring& text);
  HWND owner_ = nullptr;
  HICON icon_ = nullptr;
  bool shown_ = false;
};

}  // namespace qv::app
