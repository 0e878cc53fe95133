/*
 * Subclasses a list box so that, while it holds no line and its note label is shown, each paint
 * draws the list's own background and focus and then the note's text centred over the whole client
 * area. The note's handle travels as the subclass data, so the note stays the one holder of the
 * words and of whether they show; the list reads both fresh at every paint.
 */
#include "app/win/empty_list_note.h"

#include <commctrl.h>

#include <string>

namespace qv::app {
namespace {

bool NoteShows(HWND list, HWND note) {
  return SendMessageW(list, LB_GETCOUNT, 0, 0) == 0 &&
         (GetWindowLongPtrW(note, GWL_STYLE) & WS_VISIBLE) != 0;
}

std::wstring TextOf(HWND window) {
  // The length GetWindowTextLengthW reports can exceed the text; the buffer takes one more for the
  // terminator and is cut back to the count actually copied.
  std::wstring text(static_cast<size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
  text.resize(static_cast<size_t>(GetWindowTextW(window, text.data(), int(text.size()))));
  return text;
}

// The note in the list's font and text colour, its cell centred on the list's client area.
void DrawNote(HWND list, HWND note, HDC dc) {
  RECT client{};
  GetClientRect(list, &client);
  HGDIOBJ oldFont = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(list, WM_GETFONT, 0, 0)));
  const int oldMode = SetBkMode(dc, TRANSPARENT);
  const COLORREF oldColour = SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
  const std::wstring text = TextOf(note);
  DrawTextW(dc, text.c_str(), int(text.size()), &client,
            DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  SetTextColor(dc, oldColour);
  SetBkMode(dc, oldMode);
  SelectObject(dc, oldFont);
}

LRESULT CALLBACK NoteProc(HWND list, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                          DWORD_PTR data) {
  HWND note = reinterpret_cast<HWND>(data);
  switch (message) {
    case WM_PAINT:
      // A paint into a caller's device context (wParam) is the list's own business.
      if (wParam == 0 && NoteShows(list, note)) {
        PAINTSTRUCT paint{};
        HDC dc = BeginPaint(list, &paint);
        DefSubclassProc(list, WM_PAINT, reinterpret_cast<WPARAM>(dc), 0);  // background, focus
        DrawNote(list, note, dc);
        EndPaint(list, &paint);
        return 0;
      }
      break;
    case WM_NCDESTROY:
      RemoveWindowSubclass(list, NoteProc, 0);
      break;
  }
  return DefSubclassProc(list, message, wParam, lParam);
}

}  // namespace

void ShowNoteWhileEmpty(HWND list, HWND note) {
  // Placing the note right after the list in the Z order keeps it beneath, so the label never
  // paints over the list.
  SetWindowPos(note, list, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  SetWindowSubclass(list, NoteProc, 0, reinterpret_cast<DWORD_PTR>(note));
  InvalidateRect(list, nullptr, TRUE);
}

}  // namespace qv::app
