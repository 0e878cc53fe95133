/*
 * Subclasses an edit box so that typed characters outside AcceptsIntegerChar are swallowed, pastes
 * insert only the accepted printable characters of the clipboard's Unicode text, and losing the
 * focus rewrites the text through NormaliseIntegerText before the edit's default handling runs.
 */
#include "app/win/integer_entry.h"

#include <commctrl.h>

#include <string>

#include "app/win/integer_text.h"
#include "app/win/win_text.h"

namespace qv::app {
namespace {

std::wstring ClipboardText(HWND owner) {
  std::wstring text;
  if (!OpenClipboard(owner)) return text;
  if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
    if (auto* chars = static_cast<const wchar_t*>(GlobalLock(data))) {
      text = chars;
      GlobalUnlock(data);
    }
  }
  CloseClipboard();
  return text;
}

void PasteFiltered(HWND edit) {
  std::wstring kept;
  for (wchar_t ch : ClipboardText(edit)) {
    // Control characters pass AcceptsIntegerChar for typing's sake, so the 0x20 test keeps tabs
    // and line breaks of pasted text out of the box.
    if (ch >= 0x20 && AcceptsIntegerChar(ch)) kept += ch;
  }
  SendMessageW(edit, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(kept.c_str()));
}

void Normalise(HWND edit) {
  std::string text = ControlText(edit);
  std::string normal = NormaliseIntegerText(text);
  if (normal != text) SetControlText(edit, normal);
}

LRESULT CALLBACK EntryProc(HWND edit, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                           DWORD_PTR) {
  switch (message) {
    case WM_CHAR:
      // Returning 0 without the default call drops the character.
      if (!AcceptsIntegerChar(static_cast<wchar_t>(wParam))) return 0;
      break;
    case WM_PASTE:
      PasteFiltered(edit);
      return 0;
    case WM_KILLFOCUS:
      Normalise(edit);
      break;
    case WM_NCDESTROY:
      RemoveWindowSubclass(edit, EntryProc, 0);
      break;
  }
  return DefSubclassProc(edit, message, wParam, lParam);
}

}  // namespace

void MakeIntegerEntry(HWND edit) { SetWindowSubclass(edit, EntryProc, 0, 0); }

}  // namespace qv::app
