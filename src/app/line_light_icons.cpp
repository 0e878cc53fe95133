/*
 * Draws a small coloured disc icon for each line state on first request and caches it in icons_.
 * It returns the caller's fallback icon for None, or when drawing fails. Each disc is an AND mask
 * plus a colour bitmap, combined by CreateIconIndirect. The destructor destroys only the cached
 * discs and never the fallback.
 */
#include "app/line_light_icons.h"

namespace qv::app {
namespace {

// A disc with a darker rim on a transparent ground.
HICON MakeDisc(COLORREF colour) {
  const int size = GetSystemMetrics(SM_CXSMICON);
  HDC screen = GetDC(nullptr);
  HDC dc = CreateCompatibleDC(screen);
  HBITMAP colourBits = CreateCompatibleBitmap(screen, size, size);
  HBITMAP maskBits = CreateBitmap(size, size, 1, 1, nullptr);
  ReleaseDC(nullptr, screen);

  // Mask: white (transparent) ground, black disc.
  HGDIOBJ old = SelectObject(dc, maskBits);
  PatBlt(dc, 0, 0, size, size, WHITENESS);
  SelectObject(dc, GetStockObject(BLACK_BRUSH));
  SelectObject(dc, GetStockObject(BLACK_PEN));
  Ellipse(dc, 0, 0, size, size);

  // Colour: black ground (so that the mask's white leaves the screen as it is), the disc.
  SelectObject(dc, colourBits);
  PatBlt(dc, 0, 0, size, size, BLACKNESS);
  HBRUSH fill = CreateSolidBrush(colour);
  // The rim halves each colour channel; for example, the calm green (0, 190, 0) gets a (0, 95, 0)
  // rim.
  HPEN rim = CreatePen(PS_SOLID, 1,
                       RGB(GetRValue(colour) / 2, GetGValue(colour) / 2, GetBValue(colour) / 2));
  SelectObject(dc, fill);
  SelectObject(dc, rim);
  Ellipse(dc, 0, 0, size, size);
  SelectObject(dc, old);
  DeleteObject(fill);
  DeleteObject(rim);
  DeleteDC(dc);

  ICONINFO info{};
  info.fIcon = TRUE;
  info.hbmMask = maskBits;
  info.hbmColor = colourBits;
  HICON icon = CreateIconIndirect(&info);
  // CreateIconIndirect copies both bitmaps, so they can be freed right away.
  DeleteObject(maskBits);
  DeleteObject(colourBits);
  return icon;
}

}  // namespace

COLORREF LightColour(LineLight light) {
  switch (light) {
    case LineLight::Calm:
      return RGB(0, 190, 0);
    case LineLight::HighPing:
      return RGB(255, 200, 0);
    case LineLight::Timeout:
      return RGB(220, 0, 0);
    case LineLight::None:
      break;
  }
  return RGB(128, 128, 128);
}

LineLightIcons::~LineLightIcons() {
  for (HICON icon : icons_) {
    if (icon) DestroyIcon(icon);
  }
}

HICON LineLightIcons::Of(LineLight light, HICON fallback) {
  // None is checked before indexing, so it never takes a slot in icons_.
  if (light == LineLight::None) return fallback;
  HICON& icon = icons_[static_cast<size_t>(light)];
  // A failed draw leaves the slot null, so the next call tries again.
  if (!icon) icon = MakeDisc(LightColour(light));
  return icon ? icon : fallback;
}

}  // namespace qv::app
