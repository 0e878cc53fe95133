// Pixel sizes and the font of the tool windows, for the screen's DPI (96 DPI: unchanged).
#pragma once

#include <windows.h>

namespace qv::app {

int ScreenScale(int pixels);

// The controls' font: SimSun (or its substitute) with a cell `cellHeight` pixels high, as
// the main window's. The caller deletes it.
HFONT CreateToolFont(int cellHeight);

// The fixed-pitch twin of the tool font (NSimSun, in every Chinese Windows), for texts whose
// columns are laid out with blanks.
HFONT CreateFixedToolFont(int cellHeight);

// The top left corner that centres a window of this outer size on the screen's work area.
POINT CentredOnWorkArea(int width, int height);

}  // namespace qv::app
