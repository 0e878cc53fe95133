/*
 * Shows the help text in a modal dialog built from an in-memory template that holds no controls.
 * OpenHelpWindow builds the template with DialogTemplate and runs it. Proc then creates the single
 * static label on WM_INITDIALOG and fills it with HelpText, and Arrange sizes the label and the
 * window in scaled pixels. The label's font is kept as a window property from WM_INITDIALOG to
 * WM_DESTROY, where it is deleted.
 */
#include "app/help_window.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "app/win/screen_scale.h"
#include "app/win/win_text.h"
#include "app/window_contract.h"

namespace qv::app {
namespace {

// The odd-numbered lines; every even-numbered line is empty.
constexpr std::array<std::string_view, 18> kTextLines = {
    "软件说明：",                                                             // 1
    "1.程序同时检查网关和外网，辅助判断路由是否断流，外网否稳定；",           // 3
    "2.\"平均速度\"：所有ping值的平均值，此平均值不包含丢包情况；",           // 5
    "3.“80ms ≤>0ms   数：”：ping值在80毫秒以内的，",                          // 7
    "   其他的依次类推，当ping值大于5000毫秒或者超时等算作：超时/丢包；",     // 9
    "4.“次数”：一共ping了多少次，",                                           // 11
    "  “丢包”：超时/丢包的百分比，",                                          // 13
    "    “快”：ping值在0-80毫秒的百分比，",                                   // 15
    "    “中”：ping值在80-240毫秒的百分比，",                                 // 17
    "    “缓”：ping值在240-400毫秒的百分比，",                                // 19
    "    “慢”：ping值在400毫秒以上的百分比；",                                // 21
    "5.软件中含有“记录”两个字的选项，是为了记录下网络波动的信息：",           // 23
    "  a.什么时间发生的波动，发生的时长是多少；",                             // 25
    "  b.可以记录ping值过大的数据，也可以记录超时/丢包的数据；",              // 27
    "  c.记录时可以按忽略数量进行时长的判断，例如：",                         // 29
    "    ①记录超时包列表，记录时忽略2条",                                     // 31
    "    ②两个超时包中间如果有两个及以下ping通的包，则认为还是在超时状态；",  // 33
    "    ③两个超时包中间如果有三个及以上ping通的包，则认为超时状态结束；",    // 35
};

// The whole help text: 35 lines joined by CR LF, no line end after the last one.
std::string HelpText() {
  std::string text;
  for (std::string_view line : kTextLines) {
    // The separator goes before every line but the first, so the 18 entries get 17 separators.
    // Each separator carries one blank line, which gives 18 + 17 = 35 lines and no trailing line
    // end.
    if (!text.empty()) text += "\r\n\r\n";
    text += line;
  }
  return text;
}

// An in-memory dialog template without controls: DLGTEMPLATE, then no menu, the standard
// dialog class and the caption. Sizes are set in pixels once the dialog exists.
std::vector<WORD> DialogTemplate() {
  // The header's words all start at zero, so cdit, the position and the size are 0. The dialog has
  // no controls, and its real size comes later from Arrange.
  std::vector<WORD> words(sizeof(DLGTEMPLATE) / sizeof(WORD), 0);
  auto* header = reinterpret_cast<DLGTEMPLATE*>(words.data());
  header->style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
  words.push_back(0);  // no menu
  words.push_back(0);  // standard dialog class
  // The caption follows as UTF-16 code units, ended by the 0 pushed next.
  for (wchar_t c : Wide("程序说明")) words.push_back(static_cast<WORD>(c));
  words.push_back(0);
  return words;
}

// The label's place, and a window 520 pixels wide with room below the label, centred on the
// screen.
void Arrange(HWND dialog, HWND label) {
  SetWindowPos(label, nullptr, ScreenScale(kHelpLabelLeft), ScreenScale(kHelpLabelTop),
               ScreenScale(kHelpLabelWidth), ScreenScale(kHelpLabelHeight), SWP_NOZORDER);
  // At 96 DPI the client height is label top 4 + label height 508 + 8 = 520. AdjustWindowRectEx
  // then grows the rectangle by the caption and frame of the dialog's own styles, so height is the
  // outer height.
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
      // The font handle is kept on the dialog so that WM_DESTROY can find it and delete it.
      SetPropW(dialog, L"QuorvaneHelpFont", font);
      HWND label = CreateWindowExW(
          0, L"STATIC", Wide(HelpText()).c_str(), WS_CHILD | WS_VISIBLE | SS_LEFT | SS_NOPREFIX, 0,
          0, 0, 0, dialog, reinterpret_cast<HMENU>(INT_PTR{kIdHelpText}), nullptr, nullptr);
      SendMessageW(label, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
      Arrange(dialog, label);
      // Returning TRUE lets the system give the dialog its default focus.
      return TRUE;
    }
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSTATIC:
      SetBkColor(reinterpret_cast<HDC>(wParam), RGB(255, 255, 255));
      // This is a stock brush, so nothing has to delete it.
      return reinterpret_cast<INT_PTR>(GetStockObject(WHITE_BRUSH));
    case WM_COMMAND:
      // Enter and Esc arrive as IDOK and IDCANCEL; either one ends the dialog with result 0.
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
  // The template vector stays alive for the whole call, which returns only after the modal dialog
  // has ended.
  DialogBoxIndirectParamW(GetModuleHandleW(nullptr),
                          reinterpret_cast<const DLGTEMPLATE*>(words.data()), owner, Proc, 0);
}

}  // namespace qv::app
