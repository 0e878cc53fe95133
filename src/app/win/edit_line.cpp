#include "app/win/edit_line.h"

#include <algorithm>

namespace qv::app {

int FontLineHeight(HWND window) {
  HDC dc = GetDC(window);
  HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(window, WM_GETFONT, 0, 0)));
  TEXTMETRICW metrics{};
  GetTextMetricsW(dc, &metrics);
  SelectObject(dc, old);
  ReleaseDC(window, dc);
  return metrics.tmHeight;
}

void PlaceEditLine(HWND edit, int screenTop) {
  RECT client{};
  GetClientRect(edit, &client);
  POINT origin{0, 0};
  ClientToScreen(edit, &origin);
  const int line = FontLineHeight(edit);
  const int top = std::clamp(int(screenTop - origin.y), 0, std::max(0, int(client.bottom) - line));
  RECT format{client.left, top, client.right, top + line};
  SendMessageW(edit, EM_SETRECTNP, 0, reinterpret_cast<LPARAM>(&format));
  // Some edit boxes move the rectangle in by their edge; the line must still start at `top`.
  RECT placed{};
  SendMessageW(edit, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&placed));
  if (placed.top != top) {
    OffsetRect(&format, 0, top - placed.top);
    SendMessageW(edit, EM_SETRECTNP, 0, reinterpret_cast<LPARAM>(&format));
  }
  InvalidateRect(edit, nullptr, TRUE);
}

int CentredLabelTextTop(HWND label) {
  RECT rect{};
  GetWindowRect(label, &rect);
  // The static control centres its line as DrawText's DT_VCENTER does.
  return rect.top + (rect.bottom - rect.top - FontLineHeight(label)) / 2;
}

}  // namespace qv::app
