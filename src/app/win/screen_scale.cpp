#include "app/win/screen_scale.h"

#include "app/win/win_text.h"

namespace qv::app {

int ScreenScale(int pixels) {
  static const int dpi = [] {
    HDC screen = GetDC(nullptr);
    int value = screen ? GetDeviceCaps(screen, LOGPIXELSY) : 96;
    if (screen) ReleaseDC(nullptr, screen);
    return value > 0 ? value : 96;
  }();
  return MulDiv(pixels, dpi, 96);
}

HFONT CreateToolFont(int cellHeight) {
  std::wstring face = Wide("宋体");
  return CreateFontW(ScreenScale(cellHeight), 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE,
                     GB2312_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                     DEFAULT_PITCH | FF_DONTCARE, face.c_str());
}

}  // namespace qv::app
