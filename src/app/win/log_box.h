// A log box that keeps every line of a session: an owner-data list box (no text stored in
// the control) drawn cyan on dark grey, whose lines live in a LogLines store. Appends touch
// only the store; Flush, run by a 150 ms timer, tells the control the new count and follows
// the end when the user was looking at it. Lines can be selected and copied (Ctrl+C, context
// menu). WM_GETTEXT answers the whole text, as the edit box it replaces would.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

#include "app/win/log_lines.h"

namespace qv::app {

inline constexpr COLORREF kLogTextColour = RGB(0, 255, 255);
inline constexpr COLORREF kLogBackColour = RGB(96, 96, 96);

class LogBox {
 public:
  LogBox() = default;
  ~LogBox();
  LogBox(const LogBox&) = delete;
  LogBox& operator=(const LogBox&) = delete;

  bool Create(HWND parent, int id, RECT place, HFONT font);
  HWND hwnd() const { return window_; }

  void Append(std::string_view text);  // as AppendToEditBox would
  void Clear();                        // at once, count included
  void Flush();                        // applies the new line count
  const LogLines& lines() const { return lines_; }

  // The parent's window procedure passes its messages here first: the box draws its lines
  // (WM_DRAWITEM) and colours its background (WM_CTLCOLORLISTBOX). True when handled, with
  // the parent's answer in `result`.
  bool HandleParentMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);
  void Draw(const DRAWITEMSTRUCT& item);

  std::string SelectedText() const;
  void CopySelection() const;

 private:
  static LRESULT CALLBACK SubclassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                                       UINT_PTR id, DWORD_PTR data);
  LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam, bool& handled);
  void ShowContextMenu(LPARAM lParam);

  HWND window_ = nullptr;
  HBRUSH brush_ = nullptr;
  LogLines lines_;
  size_t shownCount_ = 0;
};

}  // namespace qv::app
