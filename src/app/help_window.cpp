#include "app/help_window.h"

#include <cstdint>
#include <vector>

#include "app/help_text.h"
#include "app/screen_scale.h"
#include "app/tool_window_ids.h"
#include "app/win_text.h"

namespace qv::app {
namespace {

// An in-memory dialog template without controls: DLGTEMPLATE, then no menu, the standard
// dialog class and the caption. Sizes are set in pixels once the dialog exists.
std::vector<WORD> DialogTemplate() {
  std::vector<WORD> words(sizeof(DLGTEMPLATE) / sizeof(WORD), 0);
  auto* header = reinterpret_cast<DLGTEMPLATE*>(words.data());
  header->style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
  words.push_back(0);  // no menu
  words.push_back(0);  // standard dialog class
  for (wchar_t c : Wide("程序说明")) words.push_back(static_cast<WORD>(c));
  words.push_back(0);
  return words;
}

// The label's place, and a window 520 pixels wide with room below the label, centred on the
// screen.
void Arrange(HWND dialog, HWND label) {
  SetWindowPos(label, nullptr, ScreenScale(kHelpLabelLeft), ScreenScale(kHelpLabelTop),
               ScreenScale(kHelpLabelWidth), ScreenScale(kHelpLabelHeight), SWP_NOZORDER);
  RECT frame{0, 0, 0, ScreenScale(kHelpLabelTop + kHelpLabelHeight + 8)};
  AdjustWindowRectEx(&frame, static_cast<DWORD>(GetWindowLongPtrW(dialog, GWL_STYLE)), FALSE,
                     static_cast<DWORD>(GetWindowLongPtrW(dialog, GWL_EXSTYLE)));
  int width = ScreenScale(kHelpWidth), height = frame.bottom - frame.top;
  int x = (GetSystemMetrics(SM_CXSCREEN) - width) / 2;
  int y = (GetSystemMetrics(SM_CYSCREEN) - height) / 2;
  SetWindowPos(dialog, nullptr, x, y, width, height, SWP_NOZORDER);
}

INT_PTR CALLBACK Proc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG: {
      HFONT font = CreateToolFont(14);
      SetPropW(dialog, L"QuorvaneHelpFont", font);
      HWND label = CreateWindowExW(
          0, L"STATIC", Wide(HelpText()).c_str(), WS_CHILD | WS_VISIBLE | SS_LEFT | SS_NOPREFIX, 0,
          0, 0, 0, dialog, reinterpret_cast<HMENU>(INT_PTR{kIdHelpText}), nullptr, nullptr);
      SendMessageW(label, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
      Arrange(dialog, label);
      return TRUE;
    }
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSTATIC:
      SetBkColor(reinterpret_cast<HDC>(wParam), RGB(255, 255, 255));
      return reinterpret_cast<INT_PTR>(GetStockObject(WHITE_BRUSH));
    case WM_COMMAND:
      if (LOWORD(wParam) == IDCANCEL || LOWORD(wParam) == IDOK) EndDialog(dialog, 0);
      return TRUE;
    case WM_CLOSE:
      EndDialog(dialog, 0);
      return TRUE;
    case WM_DESTROY:
      if (HANDLE font = RemovePropW(dialog, L"QuorvaneHelpFont")) {
        DeleteObject(static_cast<HFONT>(font));
      }
      return FALSE;
    default:
      return FALSE;
  }
}

}  // namespace

void OpenHelpWindow(HWND owner) {
  std::vector<WORD> words = DialogTemplate();
  DialogBoxIndirectParamW(GetModuleHandleW(nullptr),
                          reinterpret_cast<const DLGTEMPLATE*>(words.data()), owner, Proc, 0);
}

}  // namespace qv::app
