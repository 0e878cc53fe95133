/*
 * Builds the owner-data list box behind LogBox and keeps it in step with its LogLines store. The
 * control holds only a count: each row is drawn from the store when the parent forwards
 * WM_DRAWITEM, and one brush serves both WM_CTLCOLORLISTBOX and WM_ERASEBKGND. Apart from Clear,
 * only Flush changes the count, and shownCount_ records what the control was last told. A subclass
 * procedure answers text requests from the store and adds the copy and select-all keys and a
 * context menu.
 */
#include "app/win/log_box.h"

#include <commctrl.h>
#include <windowsx.h>

#include <vector>

#include "app/win/win_text.h"
#include "app/window_contract.h"

namespace qv::app {

LogBox::~LogBox() {
  // The subclass carries `this` as its data, so it must go before the object does.
  if (window_) RemoveWindowSubclass(window_, SubclassProc, 0);
  if (brush_) DeleteObject(brush_);
}

bool LogBox::Create(HWND parent, int id, RECT place, HFONT font) {
  // The scroll bar shows from the start, disabled until the lines overflow, as an edit box's.
  DWORD style = WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_TABSTOP | LBS_NODATA | LBS_OWNERDRAWFIXED |
                LBS_NOINTEGRALHEIGHT | LBS_EXTENDEDSEL | LBS_NOTIFY | LBS_DISABLENOSCROLL;
  window_ = CreateWindowExW(WS_EX_CLIENTEDGE, L"LISTBOX", L"", style, place.left, place.top,
                            place.right - place.left, place.bottom - place.top, parent,
                            reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                            GetModuleHandleW(nullptr), nullptr);
  if (!window_) return false;
  brush_ = CreateSolidBrush(kLogBackColour);
  SendMessageW(window_, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  HDC dc = GetDC(window_);
  HGDIOBJ old = SelectObject(dc, font);
  TEXTMETRICW metrics{};
  GetTextMetricsW(dc, &metrics);
  SelectObject(dc, old);
  ReleaseDC(window_, dc);
  // Every row has the font's cell height plus two pixels, measured with the same font the list was
  // just given.
  SendMessageW(window_, LB_SETITEMHEIGHT, 0, metrics.tmHeight + 2);
  SetWindowSubclass(window_, SubclassProc, 0, reinterpret_cast<DWORD_PTR>(this));
  return true;
}

void LogBox::Append(std::string_view text) { lines_.Append(text); }

void LogBox::Clear() {
  lines_.Clear();
  shownCount_ = 0;
  // Setting the count to 0 empties the control at once instead of waiting for the next Flush.
  if (window_) SendMessageW(window_, LB_SETCOUNT, 0, 0);
}

void LogBox::Flush() {
  size_t count = lines_.LineCount();
  if (!window_) return;
  if (count == shownCount_) {
    // The last line may have grown (text appended without a line break).
    if (count > 0) {
      RECT rect;
      if (SendMessageW(window_, LB_GETITEMRECT, count - 1, reinterpret_cast<LPARAM>(&rect)) !=
          LB_ERR) {
        InvalidateRect(window_, &rect, TRUE);
      }
    }
    return;
  }
  // Follow the end only when the user was looking at it, so reading or selecting older lines
  // is not pulled away every second.
  RECT client;
  GetClientRect(window_, &client);
  LRESULT itemHeight = SendMessageW(window_, LB_GETITEMHEIGHT, 0, 0);
  // Only whole rows count: a 200-pixel client with 18-pixel rows gives 11.
  size_t visible = itemHeight > 0 ? static_cast<size_t>(client.bottom / itemHeight) : 1;
  size_t top = static_cast<size_t>(SendMessageW(window_, LB_GETTOPINDEX, 0, 0));
  // With 100 lines shown, 11 visible and the top at 89, 89 + 11 = 100 counts as at the end, so
  // after growth to 130 the top moves to 119 and the last line shows; an empty box always counts
  // as at the end.
  bool atEnd = shownCount_ == 0 || top + visible >= shownCount_;
  SendMessageW(window_, LB_SETCOUNT, count, 0);
  if (atEnd) {
    size_t newTop = count > visible ? count - visible : 0;
    SendMessageW(window_, LB_SETTOPINDEX, newTop, 0);
  }
  if (shownCount_ > 0) {
    // The formerly last line may have grown before the new ones came.
    RECT rect;
    if (SendMessageW(window_, LB_GETITEMRECT, shownCount_ - 1, reinterpret_cast<LPARAM>(&rect)) !=
        LB_ERR) {
      InvalidateRect(window_, &rect, TRUE);
    }
  }
  shownCount_ = count;
}

bool LogBox::HandleParentMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
  if (!window_) return false;
  if (message == WM_DRAWITEM) {
    auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
    if (item->hwndItem != window_) return false;
    Draw(*item);
    result = TRUE;
    return true;
  }
  if (message == WM_CTLCOLORLISTBOX && reinterpret_cast<HWND>(lParam) == window_) {
    SetBkColor(reinterpret_cast<HDC>(wParam), kLogBackColour);
    SetTextColor(reinterpret_cast<HDC>(wParam), kLogTextColour);
    // The returned brush is what the list fills its background with; it stays owned by LogBox.
    result = reinterpret_cast<LRESULT>(brush_);
    return true;
  }
  return false;
}

void LogBox::Draw(const DRAWITEMSTRUCT& item) {
  HDC dc = item.hDC;
  RECT rect = item.rcItem;
  bool selected = (item.itemState & ODS_SELECTED) != 0;
  COLORREF back = selected ? kLogTextColour : kLogBackColour;
  COLORREF text = selected ? kLogBackColour : kLogTextColour;
  SetBkColor(dc, back);
  // ETO_OPAQUE with no text fills the whole row in the background colour, clearing whatever the
  // row showed before.
  ExtTextOutW(dc, 0, 0, ETO_OPAQUE, &rect, nullptr, 0, nullptr);
  // itemID is -1 when a list with no rows asks only for its focus rectangle.
  if (item.itemID != static_cast<UINT>(-1) && item.itemID < lines_.LineCount()) {
    std::wstring line = Wide(lines_.Line(item.itemID));
    SetTextColor(dc, text);
    SetBkMode(dc, TRANSPARENT);
    RECT textRect = rect;
    textRect.left += 2;
    DrawTextW(dc, line.c_str(), static_cast<int>(line.size()), &textRect,
              DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_EXPANDTABS);
  }
  if (item.itemState & ODS_FOCUS) DrawFocusRect(dc, &rect);
}

std::string LogBox::SelectedText() const {
  LRESULT count = SendMessageW(window_, LB_GETSELCOUNT, 0, 0);
  if (count <= 0) return {};
  std::vector<int> indexes(static_cast<size_t>(count));
  LRESULT got =
      SendMessageW(window_, LB_GETSELITEMS, count, reinterpret_cast<LPARAM>(indexes.data()));
  std::string text;
  // `got` may be fewer than asked; lines are joined by CR LF, with none after the last.
  for (LRESULT i = 0; i < got; ++i) {
    if (i > 0) text += "\r\n";
    text += lines_.Line(static_cast<size_t>(indexes[static_cast<size_t>(i)]));
  }
  return text;
}

void LogBox::CopySelection() const {
  std::wstring text = Wide(SelectedText());
  if (text.empty() || !OpenClipboard(window_)) return;
  EmptyClipboard();
  size_t bytes = (text.size() + 1) * sizeof(wchar_t);
  if (HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes)) {
    if (void* target = GlobalLock(memory)) {
      memcpy(target, text.c_str(), bytes);
      GlobalUnlock(memory);
      // Once SetClipboardData accepts the memory the clipboard owns it; only a refused handle is
      // freed here.
      if (!SetClipboardData(CF_UNICODETEXT, memory)) GlobalFree(memory);
    } else {
      GlobalFree(memory);
    }
  }
  CloseClipboard();
}

void LogBox::ShowContextMenu(LPARAM lParam) {
  HMENU menu = CreatePopupMenu();
  bool any = SendMessageW(window_, LB_GETSELCOUNT, 0, 0) > 0;
  AppendMenuW(menu, MF_STRING | (any ? 0 : MF_GRAYED), kIdMenuCopy, Wide("复制").c_str());
  AppendMenuW(menu, MF_STRING, kIdMenuSelectAll, Wide("全选").c_str());
  POINT at{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  // A context menu raised from the keyboard carries -1,-1; the menu then opens at the box's
  // top-left corner.
  if (at.x == -1 && at.y == -1) {  // from the keyboard
    at = {0, 0};
    ClientToScreen(window_, &at);
  }
  // TPM_RETURNCMD returns the chosen id instead of sending WM_COMMAND, so the choice is acted on
  // here; 0 means nothing was chosen.
  int chosen =
      TrackPopupMenu(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON, at.x, at.y, 0, window_, nullptr);
  DestroyMenu(menu);
  if (chosen == kIdMenuCopy) CopySelection();
  if (chosen == kIdMenuSelectAll) SendMessageW(window_, LB_SETSEL, TRUE, -1);
}

LRESULT LogBox::Handle(UINT message, WPARAM wParam, LPARAM lParam, bool& handled) {
  handled = true;
  switch (message) {
    case WM_GETTEXTLENGTH:
      // Counted in UTF-16 units of the converted text, the same units WM_GETTEXT copies.
      return static_cast<LRESULT>(Wide(lines_.Text()).size());
    case WM_GETTEXT: {
      if (wParam == 0) return 0;
      std::wstring text = Wide(lines_.Text());
      // wParam is the buffer size including the terminator: with wParam 5 and 8 characters, 4 are
      // copied and the null goes at index 4.
      size_t copied = std::min(text.size(), static_cast<size_t>(wParam) - 1);
      auto* buffer = reinterpret_cast<wchar_t*>(lParam);
      memcpy(buffer, text.data(), copied * sizeof(wchar_t));
      buffer[copied] = L'\0';
      return static_cast<LRESULT>(copied);
    }
    case WM_KEYDOWN:
      // A negative GetKeyState means Ctrl is down; Ctrl+Insert copies as Ctrl+C does.
      if (GetKeyState(VK_CONTROL) < 0 && (wParam == 'C' || wParam == VK_INSERT)) {
        CopySelection();
        return 0;
      }
      if (GetKeyState(VK_CONTROL) < 0 && wParam == 'A') {
        SendMessageW(window_, LB_SETSEL, TRUE, -1);
        return 0;
      }
      break;
    case WM_CONTEXTMENU:
      ShowContextMenu(lParam);
      return 0;
    case WM_ERASEBKGND: {
      RECT client;
      GetClientRect(window_, &client);
      FillRect(reinterpret_cast<HDC>(wParam), &client, brush_);
      // Returning 1 reports the background as erased, so the default erase does not run.
      return 1;
    }
  }
  handled = false;
  return 0;
}

LRESULT CALLBACK LogBox::SubclassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                                      UINT_PTR, DWORD_PTR data) {
  bool handled = false;
  // What Handle leaves unhandled gets the list box's default behaviour.
  LRESULT result = reinterpret_cast<LogBox*>(data)->Handle(message, wParam, lParam, handled);
  if (handled) return result;
  return DefSubclassProc(window, message, wParam, lParam);
}

}  // namespace qv::app
