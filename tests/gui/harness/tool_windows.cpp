/*
 * Finds the program's tool windows by class among its process's top-level windows and reads what
 * they show: texts and list items through messages, colours through screen captures.
 * WaitForFloatWindow polls until the floating window exists and is also visible, since it can
 * exist hidden.
 */
#include "tool_windows.h"

#include "app/window_contract.h"
#include "poll.h"
#include "screen_check.h"
#include "window_ops.h"

namespace qv::gui {
HWND WindowOfClass(const QuorvaneApp& app, const wchar_t* className) {
  return TopWindowOfClass(app.processId(), className);
}

HWND FloatWindow(const QuorvaneApp& app) { return WindowOfClass(app, app::kFloatWindowClass); }

HWND WaitForFloatWindow(const QuorvaneApp& app) {
  return WaitFor([&]() -> HWND {
    HWND window = FloatWindow(app);
    return window && IsWindowVisible(window) ? window : nullptr;
  });
}

COLORREF LabelBackground(HWND label) {
  RECT rect{};
  GetWindowRect(label, &rect);
  HDC screen = GetDC(nullptr);
  // Three pixels in from the right edge, halfway down, read from the screen's DC, so this is the
  // colour actually shown there and not what the label reports.
  COLORREF colour = GetPixel(screen, rect.right - 3, (rect.top + rect.bottom) / 2);
  ReleaseDC(nullptr, screen);
  return colour;
}

std::vector<COLORREF> ScreenPixels(HWND window) {
  RECT rect{};
  // An invalid handle gives an empty vector, the same as an unreadable screen.
  if (!GetWindowRect(window, &rect)) return {};
  return CaptureScreen(rect).pixels;
}

std::string TraceView::Text(int id) const { return TextOf(Item(id)); }

std::vector<std::string> ListBoxLines(HWND list) {
  std::vector<std::string> lines;
  const LRESULT count = Ask(list, LB_GETCOUNT);
  for (LRESULT i = 0; i < count; ++i) {
    wchar_t text[512] = L"";
    DWORD_PTR ignored = 0;
    // The timeout keeps a hung program from blocking the test; on failure the line stays the empty
    // string it was set to.
    SendMessageTimeoutW(list, LB_GETTEXT, WPARAM(i), LPARAM(text), SMTO_NORMAL, kAnswerLimitMs,
                        &ignored);
    lines.push_back(Narrow(text));
  }
  return lines;
}

int TraceView::ListHeight() const {
  RECT r{};
  GetWindowRect(Item(app::kIdTraceList), &r);
  return r.bottom - r.top;
}

std::vector<HWND> TraceWindows(const QuorvaneApp& app) {
  return TopLevelWindows(app.processId(), "QuorvaneTraceWindow");
}

}  // namespace qv::gui
