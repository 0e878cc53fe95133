// The line graph window as the screen shows it: where its colours lie, its texts, the icon's
// light in the notification area, and the last balloon the program asked for.
#pragma once

#include <windows.h>

#include <string>

#include "quorvane_app.h"
#include "screen_check.h"

namespace qv::gui {

// The report page's colours, as the graph must show them (the page's style sheet: a target's
// band at 45 % and an outage's shade at 22 % over the plot's #fbfbfb).
inline constexpr COLORREF kGraphGatewayMean = RGB(0x1f, 0x77, 0xb4);
inline constexpr COLORREF kGraphOuterMean = RGB(0x2c, 0xa0, 0x2c);
inline constexpr COLORREF kGraphLoss = RGB(0xd6, 0x27, 0x28);
COLORREF GraphBlend(COLORREF colour, double opacity);  // over the plot's background
inline constexpr COLORREF kVerdictBeyondGateway = RGB(0x6a, 0x51, 0xa3);

inline constexpr UINT kGraphSystemCommand = 0x0220;  // app/graph_window.h

HWND GraphWindow(const QuorvaneApp& app);
HWND WaitForGraphWindow(const QuorvaneApp& app);

// Where a colour shows in a shot: how many pixels, their leftmost and rightmost columns and
// a row of the leftmost (screen coordinates).
struct ColourSpot {
  int count = 0;
  int left = INT_MAX, right = INT_MIN, leftY = 0;
};
ColourSpot FindColour(const ScreenShot& shot, COLORREF colour);
ScreenShot CaptureWindow(HWND window);

// The pixels of the program's notification icon nearest to `colour` (within a small
// distance); the icon is the one window of the standalone tray.
int TrayIconPixels(COLORREF colour);

// The last balloon's text (GBK) and how many the session showed, from the main window's
// properties.
std::string LastBalloonText(HWND main);
int BalloonCount(HWND main);

}  // namespace qv::gui
