/*
 * Finds the graph window and reads its look from screen captures: where a colour lies, blends over
 * the plot background, the tray icon's pixels near a colour, and balloon data kept as main-window
 * properties.
 */
#include "graph_view.h"

#include <climits>
#include <cmath>

#include "app/window_contract.h"
#include "poll.h"
#include "tool_windows.h"
#include "tray.h"
#include "window_ops.h"

namespace qv::gui {

COLORREF GraphBlend(COLORREF colour, double opacity) {
  auto mix = [&](BYTE a) {
    // Each channel is mixed with the background 0xfb: red 0x1f at 0.45 gives 31·0.45 + 251·0.55 =
    // 152.
    return static_cast<BYTE>(std::lround(a * opacity + 0xfb * (1 - opacity)));
  };
  return RGB(mix(GetRValue(colour)), mix(GetGValue(colour)), mix(GetBValue(colour)));
}

HWND GraphWindow(const QuorvaneApp& app) { return WindowOfClass(app, app::kGraphWindowClass); }

HWND WaitForGraphWindow(const QuorvaneApp& app) {
  HWND window = nullptr;
  WaitFor([&] { return (window = GraphWindow(app)) != nullptr && IsWindowVisible(window); });
  // A window still hidden when the wait ends counts as none.
  return window && IsWindowVisible(window) ? window : nullptr;
}

ColourSpot FindColour(const ScreenShot& shot, COLORREF colour) {
  ColourSpot spot;
  for (int y = shot.rect.top; y < shot.rect.bottom; ++y) {
    for (int x = shot.rect.left; x < shot.rect.right; ++x) {
      if (shot.At(x, y) != colour) continue;
      ++spot.count;
      // Rows run top down and the test is strict, so leftY is the topmost row of the leftmost
      // column; with no match left stays INT_MAX and right INT_MIN.
      if (x < spot.left) {
        spot.left = x;
        spot.leftY = y;
      }
      spot.right = std::max(spot.right, x);
    }
  }
  return spot;
}

ScreenShot CaptureWindow(HWND window) {
  RECT rect{};
  GetWindowRect(window, &rect);
  return CaptureScreen(rect);
}

int TrayIconPixels(COLORREF colour) {
  int count = 0;
  for (HWND icon : TrayIcons()) {
    for (COLORREF pixel : ScreenPixels(icon)) {
      const int r = GetRValue(pixel) - GetRValue(colour), g = GetGValue(pixel) - GetGValue(colour),
                b = GetBValue(pixel) - GetBValue(colour);
      // Counts pixels within a distance of 30, compared as squares to stay in integers.
      count += r * r + g * g + b * b <= 30 * 30;
    }
  }
  return count;
}

std::string LastBalloonText(HWND main) {
  const auto atom =
      static_cast<ATOM>(reinterpret_cast<UINT_PTR>(GetPropW(main, app::kBalloonTextProperty)));
  // No property means no balloon yet.
  if (!atom) return "";
  wchar_t text[256] = L"";
  GlobalGetAtomNameW(atom, text, 256);
  return Narrow(text);
}

int BalloonCount(HWND main) {
  return static_cast<int>(reinterpret_cast<UINT_PTR>(GetPropW(main, app::kBalloonCountProperty)));
}

}  // namespace qv::gui
