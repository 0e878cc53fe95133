#include "app/win/tray_icon.h"

#include <shellapi.h>

#include "app/win/win_text.h"
#include "app/window_contract.h"

namespace qv::app {
namespace {

// The record that names the owner's icon to the shell, with the parts `flags` says are set.
NOTIFYICONDATAW IconData(HWND owner, UINT flags) {
  NOTIFYICONDATAW data{};
  data.cbSize = sizeof(data);
  data.hWnd = owner;
  data.uID = kTrayIconId;
  data.uFlags = flags;
  return data;
}

}  // namespace

bool TrayIcon::Add() {
  NOTIFYICONDATAW data = IconData(owner_, NIF_MESSAGE | NIF_ICON | NIF_TIP);
  data.uCallbackMessage = kMsgTray;
  data.hIcon = icon_;
  lstrcpynW(data.szTip, L"Quorvane", ARRAYSIZE(data.szTip));
  return Shell_NotifyIconW(NIM_ADD, &data) != FALSE;
}

void TrayIcon::Show(HWND owner, HICON icon) {
  owner_ = owner;
  icon_ = icon;
  Add();
  shown_ = true;  // even when the shell is not there yet: TaskbarCreated adds it later
}

void TrayIcon::ShowAgain() {
  if (shown_) Add();
}

void TrayIcon::SetIcon(HICON icon) {
  if (icon == icon_) return;
  icon_ = icon;
  if (!shown_) return;
  NOTIFYICONDATAW data = IconData(owner_, NIF_ICON);
  data.hIcon = icon_;
  Shell_NotifyIconW(NIM_MODIFY, &data);
}

void TrayIcon::ShowBalloon(std::string_view title, std::string_view text) {
  if (!shown_) return;
  const std::wstring wideText = Wide(text);
  NOTIFYICONDATAW data = IconData(owner_, NIF_INFO);
  data.dwInfoFlags = NIIF_INFO;
  lstrcpynW(data.szInfo, wideText.c_str(), ARRAYSIZE(data.szInfo));
  lstrcpynW(data.szInfoTitle, Wide(title).c_str(), ARRAYSIZE(data.szInfoTitle));
  Shell_NotifyIconW(NIM_MODIFY, &data);
  PublishBalloon(wideText);
}

// A global atom holds up to 255 characters, more than a balloon shows.
void TrayIcon::PublishBalloon(const std::wstring& text) {
  if (HANDLE old = GetPropW(owner_, kBalloonTextProperty)) {
    GlobalDeleteAtom(static_cast<ATOM>(reinterpret_cast<UINT_PTR>(old)));
  }
  const ATOM atom = GlobalAddAtomW(text.substr(0, 255).c_str());
  SetPropW(owner_, kBalloonTextProperty, reinterpret_cast<HANDLE>(static_cast<UINT_PTR>(atom)));
  const UINT_PTR count = reinterpret_cast<UINT_PTR>(GetPropW(owner_, kBalloonCountProperty));
  SetPropW(owner_, kBalloonCountProperty, reinterpret_cast<HANDLE>(count + 1));
}

void TrayIcon::Remove() {
  if (!shown_) return;
  if (HANDLE atom = RemovePropW(owner_, kBalloonTextProperty)) {
    GlobalDeleteAtom(static_cast<ATOM>(reinterpret_cast<UINT_PTR>(atom)));
  }
  RemovePropW(owner_, kBalloonCountProperty);
  NOTIFYICONDATAW data = IconData(owner_, 0);
  Shell_NotifyIconW(NIM_DELETE, &data);
  shown_ = false;
}

int TrayIcon::PopUpMenu(HWND owner) {
  HMENU menu = CreatePopupMenu();
  AppendMenuW(menu, MF_STRING, kIdMenuOpen, Wide("[打开]").c_str());
  AppendMenuW(menu, MF_STRING, kIdMenuExit, Wide("[退出]").c_str());
  POINT at;
  GetCursorPos(&at);
  // The menu closes properly only when its owner is the foreground window.
  SetForegroundWindow(owner);
  int chosen =
      TrackPopupMenu(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON, at.x + 3, at.y + 3, 0, owner, nullptr);
  PostMessageW(owner, WM_NULL, 0, 0);
  DestroyMenu(menu);
  return chosen;
}

}  // namespace qv::app
