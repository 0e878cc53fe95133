// The bandwidth test's result window. It is a plain top-level window owned by the main window
// and made modal the way a dialog box is: the owner is disabled and a local message loop runs
// until the window is gone. It is created hidden and shown only once its fields are filled.
#include "app/speed_result_window.h"

#include <array>
#include <string>

#include "app/win/owned_window_proc.h"
#include "app/win/screen_scale.h"
#include "app/win/win_text.h"
#include "app/win/window_class.h"
#include "app/window_contract.h"
#include "speed/speed_result.h"

namespace qv::app {
namespace {

struct FieldPlace {
  int id;
  int x, y, width;     // the field's place; every field is 24 high
  int labelX, labelY;  // the label in front of it, 88 x 24
};

// In the order of kSpeedFieldLabels: server, provider, latency, download, upload.
constexpr std::array<FieldPlace, 5> kFields = {{
    {kIdSpeedServer, 93, 16, 416, 8, 16},
    {kIdSpeedProvider, 93, 43, 283, 8, 43},
    {kIdSpeedLatency, 438, 43, 71, 353, 43},
    {kIdSpeedDownload, 93, 73, 170, 8, 73},
    {kIdSpeedUpload, 339, 72, 170, 254, 72},
}};
constexpr int kFieldHeight = 24;
constexpr int kLabelWidth = 88;
constexpr int kFontHeight = 14;

struct Font {
  HFONT value;
  ~Font() {
    if (value) DeleteObject(value);
  }
};

// The window while it is shown: it lives on the stack of OpenSpeedResultWindow.
class SpeedResultWindow {
 private:
  template <typename>
  friend LRESULT CALLBACK qv::app::OwnedWindowProc(HWND, UINT, WPARAM, LPARAM);
  LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam) {
    bool closing = message == WM_CLOSE || (message == WM_COMMAND && LOWORD(wParam) == IDCANCEL);
    if (!closing) return DefWindowProcW(window_, message, wParam, lParam);
    // The owner first, so that activation returns to it and not to another program.
    EnableWindow(GetWindow(window_, GW_OWNER), TRUE);
    DestroyWindow(window_);
    return 0;
  }

  HWND window_ = nullptr;
};

bool RegisterResultClass() {
  return RegisterWindowClass(
      {.name = kSpeedResultWindowClass, .proc = OwnedWindowProc<SpeedResultWindow>});
}

// Fixed border, no minimise or maximise button, centred on the screen's work area; hidden.
HWND CreateResultWindow(HWND owner, HINSTANCE instance, SpeedResultWindow& self) {
  int width = ScreenScale(kSpeedResultWidth), height = ScreenScale(kSpeedResultHeight);
  const POINT corner = CentredOnWorkArea(width, height);
  return CreateWindowExW(WS_EX_DLGMODALFRAME, kSpeedResultWindowClass, kSpeedResultCaption,
                         WS_POPUP | WS_CAPTION | WS_SYSMENU, corner.x, corner.y, width, height,
                         owner, nullptr, instance, &self);
}

void AddControl(HWND window, const wchar_t* className, DWORD style, DWORD exStyle, int id,
                RECT place, HFONT font) {
  HWND control = CreateWindowExW(
      exStyle, className, L"", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | style,
      ScreenScale(place.left), ScreenScale(place.top), ScreenScale(place.right - place.left),
      ScreenScale(place.bottom - place.top), window,
      reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleW(nullptr), nullptr);
  if (control) SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
}

// The labels of the second column ("ping值：", "上传速度：") begin under the field to their left,
// and every label reaches 3 pixels under its own field: the text is right-aligned, so it ends
// where its field begins, and the labels lie below the fields, so none paints over a border.
void AddFields(HWND window, HFONT font) {
  for (size_t i = 0; i < kFields.size(); ++i) {
    const FieldPlace& f = kFields[i];
    const int labelId = f.id + kSpeedLabelOffset;
    AddControl(window, L"STATIC", SS_RIGHT | SS_NOPREFIX, 0, labelId,
               RECT{f.labelX, f.labelY, f.labelX + kLabelWidth, f.labelY + kFieldHeight}, font);
    SetControlText(GetDlgItem(window, labelId), kSpeedFieldLabels[i]);
    AddControl(window, L"EDIT", WS_TABSTOP | ES_READONLY | ES_AUTOHSCROLL, WS_EX_CLIENTEDGE, f.id,
               RECT{f.x, f.y, f.x + f.width, f.y + kFieldHeight}, font);
  }
  for (const FieldPlace& f : kFields) {
    SetWindowPos(GetDlgItem(window, f.id + kSpeedLabelOffset), HWND_BOTTOM, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  }
}

void FillFields(HWND window, const SpeedResult& result) {
  const std::array<const std::string*, 5> values = {
      &result.server, &result.provider, &result.latency, &result.download, &result.upload};
  for (size_t i = 0; i < kFields.size(); ++i) {
    SetControlText(GetDlgItem(window, kFields[i].id), *values[i]);
  }
}

// Runs the window's messages until it is destroyed: by its close button, by Escape, or with
// its owner. A WM_QUIT met here is posted again for the main message loop.
void RunModal(HWND owner, HWND window) {
  EnableWindow(owner, FALSE);
  ShowWindow(window, SW_SHOWNORMAL);
  UpdateWindow(window);
  MSG msg;
  while (IsWindow(window)) {
    BOOL got = GetMessageW(&msg, nullptr, 0, 0);
    if (got == 0) {
      PostQuitMessage(static_cast<int>(msg.wParam));
      break;
    }
    if (got == -1) break;
    if (IsDialogMessageW(window, &msg)) continue;
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  if (IsWindow(window)) DestroyWindow(window);
  if (IsWindow(owner)) EnableWindow(owner, TRUE);
}

}  // namespace

void OpenSpeedResultWindow(HWND owner, std::string_view output) {
  HINSTANCE instance = GetModuleHandleW(nullptr);
  SpeedResultWindow self;
  HWND window = RegisterResultClass() ? CreateResultWindow(owner, instance, self) : nullptr;
  const SpeedResult result = ParseSpeedOutput(output);
  if (!result.ok()) {
    if (window) DestroyWindow(window);
    NoticeBox(result.failure);
    return;
  }
  if (!window) return;
  Font font{CreateToolFont(kFontHeight)};
  AddFields(window, font.value);
  FillFields(window, result);
  RunModal(owner, window);
}

}  // namespace qv::app
