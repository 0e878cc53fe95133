/*
 * Scales pixel sizes from 96 DPI to the screen's vertical DPI, makes the SimSun-family tool fonts
 * at that scale, and finds where a window is centred on the work area.
 */
#include "app/win/screen_scale.h"

#include <string_view>

#include "app/win/win_text.h"

namespace qv::app {

int ScreenScale(int pixels) {
  // The DPI is read once per process, on the first call; a missing screen DC or a non-positive
  // value falls back to 96. Example: at 144 DPI, ScreenScale(20) gives 30.
  static const int dpi = [] {
    HDC screen = GetDC(nullptr);
    int value = screen ? GetDeviceCaps(screen, LOGPIXELSY) : 96;
    if (screen) ReleaseDC(nullptr, screen);
    return value > 0 ? value : 96;
  }();
  return MulDiv(pixels, dpi, 96);
}

namespace {

HFONT CreateSongFont(std::string_view face, int cellHeight, BYTE pitchAndFamily) {
  return CreateFontW(ScreenScale(cellHeight), 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE,
                     GB2312_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                     pitchAndFamily, Wide(face).c_str());
}

}  // namespace

HFONT CreateToolFont(int cellHeight) {
  return CreateSongFont("宋体", cellHeight, DEFAULT_PITCH | FF_DONTCARE);
}

HFONT CreateFixedToolFont(int cellHeight) {
  return CreateSongFont("新宋体", cellHeight, FIXED_PITCH | FF_MODERN);
}

POINT CentredOnWorkArea(int width, int height) {
  // The whole screen is the fallback when the work area query fails.
  RECT work{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  return {work.left + (work.right - work.left - width) / 2,
          work.top + (work.bottom - work.top - height) / 2};
}

}  // namespace qv::app
