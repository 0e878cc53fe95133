#include "tool_windows.h"

#include "app/tool_window_ids.h"
#include "poll.h"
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
  COLORREF colour = GetPixel(screen, rect.right - 3, (rect.top + rect.bottom) / 2);
  ReleaseDC(nullptr, screen);
  return colour;
}

// One copy of the screen area into a bitmap of our own, read back as 32-bit pixels: a pixel
// at a time would ask the X server once per pixel.
std::vector<COLORREF> ScreenPixels(HWND window) {
  RECT rect{};
  if (!GetWindowRect(window, &rect)) return {};
  const int width = rect.right - rect.left, height = rect.bottom - rect.top;
  HDC screen = GetDC(nullptr);
  HDC memory = CreateCompatibleDC(screen);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
  HGDIOBJ old = SelectObject(memory, bitmap);
  const bool copied = BitBlt(memory, 0, 0, width, height, screen, rect.left, rect.top, SRCCOPY);
  SelectObject(memory, old);
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;  // top row first
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  std::vector<DWORD> bgrx(size_t(width) * height);
  const bool read =
      copied && GetDIBits(memory, bitmap, 0, height, bgrx.data(), &info, DIB_RGB_COLORS) == height;
  DeleteObject(bitmap);
  DeleteDC(memory);
  ReleaseDC(nullptr, screen);
  if (!read) return {};
  std::vector<COLORREF> pixels;
  pixels.reserve(bgrx.size());
  for (DWORD pixel : bgrx) {
    pixels.push_back(RGB(pixel >> 16 & 0xFF, pixel >> 8 & 0xFF, pixel & 0xFF));
  }
  return pixels;
}

std::string TraceView::Text(int id) const { return TextOf(Item(id)); }

std::vector<std::string> ListBoxLines(HWND list) {
  std::vector<std::string> lines;
  const LRESULT count = Ask(list, LB_GETCOUNT);
  for (LRESULT i = 0; i < count; ++i) {
    wchar_t text[512] = L"";
    DWORD_PTR ignored = 0;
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
