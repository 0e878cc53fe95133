#include "app/float_window.h"

#include <array>

#include "app/screen_scale.h"
#include "app/tool_hooks.h"
#include "app/tool_window_ids.h"
#include "app/win_text.h"

namespace qv::app {
namespace {

// SessionState's floating window fields: they live as long as the program.
struct FloatState {
  HWND window = nullptr;
  bool open = false;      // float_open: from the end of the placement until the destruction
  FloatPlace remembered;  // float_left, float_top
  int screenWidth = 0;
  HFONT font = nullptr;
  HBRUSH background = nullptr;
  std::array<FloatLabelLook, 2> looks;
  std::array<HBRUSH, 2> labelBrushes = {nullptr, nullptr};
};

FloatState& State() {
  static FloatState state;
  return state;
}

constexpr int LabelId(ProbeTarget target) {
  return target == ProbeTarget::Gateway ? kIdFloatLabelWg : kIdFloatLabelWw;
}

void SetLabelBrush(ProbeTarget target, COLORREF colour) {
  HBRUSH& brush = State().labelBrushes[Index(target)];
  if (brush) DeleteObject(brush);
  brush = CreateSolidBrush(colour);
}

void RememberPlace(HWND window) {
  FloatState& state = State();
  if (!state.open) return;  // moves made while the window is being placed do not count
  RECT rect{};
  GetWindowRect(window, &rect);
  state.remembered = {rect.left, rect.top};
}

// OpenFloatWindow's placement: the remembered place, or the default one, which then becomes
// the remembered place.
void Place(HWND window) {
  FloatState& state = State();
  if (IsRememberedPlace(state.remembered)) {
    SetWindowPos(window, nullptr, state.remembered.left, state.remembered.top, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  } else {
    state.screenWidth = GetSystemMetrics(SM_CXSCREEN);
    RECT rect{};
    GetWindowRect(window, &rect);
    FloatPlace place = DefaultFloatPlace(state.screenWidth, rect.right - rect.left);
    SetWindowPos(window, nullptr, place.left, place.top, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    GetWindowRect(window, &rect);
    state.remembered = {rect.left, 1};
  }
  state.open = true;
}

void CreateLabels(HWND window) {
  FloatState& state = State();
  // 12-pixel cells: "  IP:1000ms" fits the 70-pixel label.
  state.font = CreateToolFont(12);
  const char* texts[] = {kFloatInitialWg, kFloatInitialWw};
  for (ProbeTarget target : kProbeTargets) {
    int row = static_cast<int>(Index(target));
    HWND label = CreateWindowExW(
        0, L"STATIC", Wide(texts[row]).c_str(), WS_CHILD | WS_VISIBLE | SS_LEFT | SS_CENTERIMAGE,
        ScreenScale(1), ScreenScale(20 * row), ScreenScale(70), ScreenScale(20), window,
        reinterpret_cast<HMENU>(static_cast<INT_PTR>(LabelId(target))), nullptr, nullptr);
    SendMessageW(label, WM_SETFONT, reinterpret_cast<WPARAM>(state.font), FALSE);
    state.looks[row] = kFloatLabelInitialLook;
    SetLabelBrush(target, kFloatLabelInitialLook.background);
  }
}

void ReleaseResources() {
  FloatState& state = State();
  for (HBRUSH& brush : state.labelBrushes) {
    if (brush) DeleteObject(brush);
    brush = nullptr;
  }
  if (state.font) DeleteObject(state.font);
  state.font = nullptr;
}

LRESULT LabelColours(HWND label, HDC dc) {
  FloatState& state = State();
  int row = GetDlgCtrlID(label) == kIdFloatLabelWg ? 0 : 1;
  SetTextColor(dc, state.looks[row].text);
  SetBkColor(dc, state.looks[row].background);
  return reinterpret_cast<LRESULT>(state.labelBrushes[row]);
}

LRESULT CALLBACK Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE:
      State().window = window;
      CreateLabels(window);
      return 0;
    case WM_CTLCOLORSTATIC:
      return LabelColours(reinterpret_cast<HWND>(lParam), reinterpret_cast<HDC>(wParam));
    case WM_LBUTTONDOWN:
      // The labels let the press through (they do not notify), so a press anywhere moves
      // the window as its caption would.
      ReleaseCapture();
      SendMessageW(window, WM_NCLBUTTONDOWN, HTCAPTION, 0);
      return 0;
    case WM_WINDOWPOSCHANGED:
      if ((reinterpret_cast<WINDOWPOS*>(lParam)->flags & SWP_NOMOVE) == 0) RememberPlace(window);
      break;
    case WM_DESTROY:
      State().open = false;  // CloseFloatWindow's state change: float_open := 0
      State().window = nullptr;
      ReleaseResources();
      return 0;
    default:
      break;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

bool RegisterFloatClass() {
  static bool registered = false;
  if (registered) return true;
  FloatState& state = State();
  if (!state.background) state.background = CreateSolidBrush(kFloatBackground);
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof(wc);
  wc.lpfnWndProc = Proc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  wc.hbrBackground = state.background;
  wc.lpszClassName = kFloatWindowClass;
  registered = RegisterClassExW(&wc) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
  return registered;
}

}  // namespace

bool IsRememberedPlace(FloatPlace place) {
  return static_cast<double>(place.left) + static_cast<double>(place.top) - 2.0 > 0.0000001;
}

FloatPlace DefaultFloatPlace(int screenWidth, int windowWidth) {
  return {screenWidth - 50 - windowWidth, 1};
}

FloatLabelLook LookOf(LatencyColour colour) {
  constexpr COLORREF kBlack = RGB(0, 0, 0), kWhite = RGB(255, 255, 255);
  switch (colour) {
    case LatencyColour::Failure:
      return {kWhite, kBlack};
    case LatencyColour::Fast:
      return {kBlack, RGB(0, 255, 0)};
    case LatencyColour::Medium:
      return {kBlack, RGB(0, 255, 255)};
    case LatencyColour::Slowish:
      return {kBlack, RGB(255, 255, 0)};
    case LatencyColour::Slow:
      return {kWhite, RGB(255, 0, 0)};
  }
  return {kWhite, kBlack};
}

HWND FloatWindowHandle() { return State().window; }
FloatPlace RememberedFloatPlace() { return State().remembered; }
void SetRememberedFloatPlace(FloatPlace place) { State().remembered = place; }
FloatLabelLook FloatLabelLookNow(ProbeTarget target) { return State().looks[Index(target)]; }

bool FloatWindowExists() { return State().window != nullptr; }

// Created hidden so that the placement is made before anyone sees it; shown without taking
// the focus from the main window.
void OpenFloatWindow() {
  if (FloatWindowExists() || !RegisterFloatClass()) return;
  HWND window = CreateWindowExW(WS_EX_TOOLWINDOW | WS_EX_TOPMOST, kFloatWindowClass, L"",
                                WS_POPUP | WS_CLIPCHILDREN, 0, 0, ScreenScale(kFloatWidth),
                                ScreenScale(kFloatHeight), nullptr, nullptr,
                                GetModuleHandleW(nullptr), nullptr);
  if (!window) return;
  Place(window);
  ShowWindow(window, SW_SHOWNOACTIVATE);
}

void CloseFloatWindow() {
  if (HWND window = State().window) DestroyWindow(window);
}

// Colours first, then the text, which repaints the label in them.
void SetFloatLabel(ProbeTarget target, std::string_view text, LatencyColour colour) {
  FloatState& state = State();
  if (!state.window) return;  // closed in between: the update has no effect
  HWND label = GetDlgItem(state.window, LabelId(target));
  if (!label) return;
  FloatLabelLook look = LookOf(colour);
  state.looks[Index(target)] = look;
  SetLabelBrush(target, look.background);
  SetControlText(label, text);
  InvalidateRect(label, nullptr, TRUE);
}

}  // namespace qv::app
