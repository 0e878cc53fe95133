// Pixel sizes and the font of the tool windows, for the screen's DPI (96 DPI: unchanged).
#pragma once

#include <windows.h>

namespace qv::app {

int ScreenScale(int pixels);

// The controls' font: SimSun (or its substitute) with a cell `cellHeight` pixels high, as
// the main window's. The caller deletes it.
HFONT CreateToolFont(int cellHeight);

}  // namespace qv::app
