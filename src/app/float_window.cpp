#include "app/float_window.h"

#include <windowsx.h>

#include <array>
#include <climits>
#include <cstdlib>

#include "app/win/owned_window_proc.h"
#include "app/win/screen_scale.h"
#include "app/win/win_text.h"
#include "app/win/window_class.h"
#include "app/window_contract.h"

namespace qv::app {
namespace {

// SessionState's float_left and float_top: the place outlives every window, for the rest of
// the program's run.
FloatPlace rememberedPlace;

constexpr int LabelId(ProbeTarget target) {
  return target == ProbeTarget::Gateway ? kIdFloatLabelWg : kIdFloatLabelWw;
}

// One open window: made by OpenFloatWindow, deleted after its last message.
class FloatWindow {
 public:
  static void Open();
  void SetLabel(ProbeTarget target, std::string_view text, LatencyColour colour);
  FloatLabelLook look(ProbeTarget target) const { return looks_[Index(target)]; }

 private:
  template <typename>
  friend LRESULT CALLBACK qv::app::OwnedWindowProc(HWND, UINT, WPARAM, LPARAM);
  LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam);
  void OnFinalMessage() { delete this; }
  ~FloatWindow();

  void CreateLabels();
  void SetLabelBrush(ProbeTarget target, COLORREF colour);
  void Place();
  void RememberPlace();
  LRESULT LabelColours(HWND label, HDC dc);
  bool IsSecondClick();

  HWND window_ = nullptr;
  bool open_ = false;  // float_open: from the end of the placement until the destruction
  HFONT font_ = nullptr;
  std::array<FloatLabelLook, 2> looks_;
  std::array<HBRUSH, 2> labelBrushes_ = {nullptr, nullptr};
  DWORD lastPressTime_ = 0;
  POINT lastPressAt_{INT_MIN, INT_MIN};
};

FloatWindow* TheFloatWindow() { return OwnerOf<FloatWindow>(FloatWindowHandle()); }

FloatWindow::~FloatWindow() {
  for (HBRUSH brush : labelBrushes_) {
    if (brush) DeleteObject(brush);
  }
  if (font_) DeleteObject(font_);
}

void FloatWindow::SetLabelBrush(ProbeTarget target, COLORREF colour) {
  HBRUSH& brush = labelBrushes_[Index(target)];
  if (brush) DeleteObject(brush);
  brush = CreateSolidBrush(colour);
}

void FloatWindow::RememberPlace() {
  if (!open_) return;  // moves made while the window is being placed do not count
  RECT rect{};
  GetWindowRect(window_, &rect);
  rememberedPlace = {rect.left, rect.top};
}

// OpenFloatWindow's placement: the remembered place, or the default one, which then becomes
// the remembered place.
void FloatWindow::Place() {
  if (IsRememberedPlace(rememberedPlace)) {
    SetWindowPos(window_, nullptr, rememberedPlace.left, rememberedPlace.top, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  } else {
    RECT rect{};
    GetWindowRect(window_, &rect);
    FloatPlace place = DefaultFloatPlace(GetSystemMetrics(SM_CXSCREEN), rect.right - rect.left);
    SetWindowPos(window_, nullptr, place.left, place.top, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    GetWindowRect(window_, &rect);
    rememberedPlace = {rect.left, 1};
  }
  open_ = true;
}

void FloatWindow::CreateLabels() {
  // 12-pixel cells: "  IP:1000ms" fits the 70-pixel label.
  font_ = CreateToolFont(12);
  const char* texts[] = {kFloatInitialWg, kFloatInitialWw};
  for (ProbeTarget target : kProbeTargets) {
    int row = static_cast<int>(Index(target));
    HWND label = CreateWindowExW(
        0, L"STATIC", Wide(texts[row]).c_str(), WS_CHILD | WS_VISIBLE | SS_LEFT | SS_CENTERIMAGE,
        ScreenScale(1), ScreenScale(20 * row), ScreenScale(70), ScreenScale(20), window_,
        reinterpret_cast<HMENU>(static_cast<INT_PTR>(LabelId(target))), nullptr, nullptr);
    SendMessageW(label, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
    looks_[row] = kFloatLabelInitialLook;
    SetLabelBrush(target, kFloatLabelInitialLook.background);
  }
}

LRESULT FloatWindow::LabelColours(HWND label, HDC dc) {
  int row = GetDlgCtrlID(label) == kIdFloatLabelWg ? 0 : 1;
  SetTextColor(dc, looks_[row].text);
  SetBkColor(dc, looks_[row].background);
  return reinterpret_cast<LRESULT>(labelBrushes_[row]);
}

// A press is a double click by the time and place of the one before. The class leaves
// double clicks out: the first press runs the drag's move loop, which takes its release, so
// the two presses are compared here.
bool FloatWindow::IsSecondClick() {
  const DWORD time = static_cast<DWORD>(GetMessageTime());
  const DWORD pos = GetMessagePos();
  const POINT at{GET_X_LPARAM(pos), GET_Y_LPARAM(pos)};
  const bool second = lastPressAt_.x != INT_MIN && time - lastPressTime_ <= GetDoubleClickTime() &&
                      std::abs(at.x - lastPressAt_.x) <= GetSystemMetrics(SM_CXDOUBLECLK) / 2 &&
                      std::abs(at.y - lastPressAt_.y) <= GetSystemMetrics(SM_CYDOUBLECLK) / 2;
  lastPressTime_ = time;
  lastPressAt_ = second ? POINT{INT_MIN, INT_MIN} : at;  // a third press starts anew
  return second;
}

LRESULT FloatWindow::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE:
      CreateLabels();
      return 0;
    case WM_CTLCOLORSTATIC:
      return LabelColours(reinterpret_cast<HWND>(lParam), reinterpret_cast<HDC>(wParam));
    case WM_LBUTTONDOWN:
      if (IsSecondClick()) {
        if (HWND main = FindThreadWindow(kMainWindowClass)) PostMessageW(main, kMsgOpenGraph, 0, 0);
        return 0;
      }
      // The labels let the press through (they do not notify), so a press anywhere moves
      // the window as its caption would.
      ReleaseCapture();
      SendMessageW(window_, WM_NCLBUTTONDOWN, HTCAPTION, 0);
      return 0;
    case WM_WINDOWPOSCHANGED:
      if ((reinterpret_cast<WINDOWPOS*>(lParam)->flags & SWP_NOMOVE) == 0) RememberPlace();
      break;
    case WM_DESTROY:
      open_ = false;  // CloseFloatWindow's state change: float_open := 0
      return 0;
    default:
      break;
  }
  return DefWindowProcW(window_, message, wParam, lParam);
}

// Created hidden so that the placement is made before anyone sees it; shown without taking
// the focus from the main window.
void FloatWindow::Open() {
  const WindowClass windowClass{.name = kFloatWindowClass,
                                .proc = OwnedWindowProc<FloatWindow>,
                                .solidBackground = kFloatBackground};
  if (!RegisterWindowClass(windowClass)) return;
  auto* self = new FloatWindow;
  HWND window =
      CreateWindowExW(WS_EX_TOOLWINDOW | WS_EX_TOPMOST, kFloatWindowClass, L"",
                      WS_POPUP | WS_CLIPCHILDREN, 0, 0, ScreenScale(kFloatWidth),
                      ScreenScale(kFloatHeight), nullptr, nullptr, GetModuleHandleW(nullptr), self);
  if (!window) {
    // A window that failed after WM_NCCREATE has had its last message and deleted its object.
    return;
  }
  self->Place();
  ShowWindow(window, SW_SHOWNOACTIVATE);
}

// Colours first, then the text, which repaints the label in them.
void FloatWindow::SetLabel(ProbeTarget target, std::string_view text, LatencyColour colour) {
  HWND label = GetDlgItem(window_, LabelId(target));
  if (!label) return;
  FloatLabelLook look = LookOf(colour);
  looks_[Index(target)] = look;
  SetLabelBrush(target, look.background);
  SetControlText(label, text);
  InvalidateRect(label, nullptr, TRUE);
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

HWND FloatWindowHandle() { return FindThreadWindow(kFloatWindowClass); }
FloatPlace RememberedFloatPlace() { return rememberedPlace; }
void SetRememberedFloatPlace(FloatPlace place) { rememberedPlace = place; }
FloatLabelLook FloatLabelLookNow(ProbeTarget target) {
  const FloatWindow* window = TheFloatWindow();
  return window ? window->look(target) : kFloatLabelInitialLook;
}

bool FloatWindowExists() { return FloatWindowHandle() != nullptr; }

void OpenFloatWindow() {
  if (!FloatWindowExists()) FloatWindow::Open();
}

void CloseFloatWindow() {
  if (HWND window = FloatWindowHandle()) DestroyWindow(window);
}

// A window closed in between: the update has no effect.
void SetFloatLabel(ProbeTarget target, std::string_view text, LatencyColour colour) {
  if (FloatWindow* window = TheFloatWindow()) window->SetLabel(target, text, colour);
}

}  // namespace qv::app
