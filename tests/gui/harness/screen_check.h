// A window as the screen shows it, not as its controls answer messages: a control can hold the
// right lines and still be painted over by a sibling. The checks per visible control:
// - the point at its centre belongs to it (no sibling above it in the Z order, and no other
//   top-level window, covers it there);
// - where it holds text, its pixels on the screen are not all one colour;
// - an edit box with a sunken edge shows that edge on all four sides, wherever it is the
//   window on top (a sibling that paints over it there erases it);
// - a label that reaches past its window's edge shows no ink on that edge (its text is cut).
// Each check saves the screenshot of the window as a test artefact (QV_SCREEN_DIR, under the
// build directory), named after the test and the state it shows.
#pragma once

#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

namespace qv::gui {

// Pixels read back from the screen (the X server's, under Wine), row by row.
struct ScreenShot {
  RECT rect{};  // screen coordinates
  std::vector<COLORREF> pixels;

  int width() const { return rect.right - rect.left; }
  int height() const { return rect.bottom - rect.top; }
  bool empty() const { return pixels.empty(); }
  COLORREF At(int screenX, int screenY) const {
    return pixels[size_t(screenY - rect.top) * width() + (screenX - rect.left)];
  }
};

// One copy of a screen area; empty when it cannot be read.
ScreenShot CaptureScreen(RECT rect);
// Writes the shot as a 24-bit BMP file; false when it could not be written.
bool SaveScreenShot(const ScreenShot& shot, const std::string& path);
// Where screenshots of this test go: QV_SCREEN_DIR\<suite>.<test>-<state>.bmp.
std::string ScreenShotPath(const std::string& state);

// What a user would see wrong in `window` now, one line per fault; empty when nothing.
// `covers` are controls that lie over another on purpose (a list box over the label whose text
// it shows while it is empty): a control whose centre lies under one of them is not reported.
std::vector<std::string> ScreenFaults(HWND window, const std::vector<HWND>& covers = {});

// The screen x where a row of text starts again after its widest blank gap: the start of the
// last column of a line laid out with blanks. -1 when the row shows no gap.
int StartAfterWidestGap(const ScreenShot& shot, RECT row);

// The smallest rectangle of `area` holding its ink: the pixels apart from the area's most
// frequent colour (its background). Empty when the area shows one colour.
RECT InkBounds(const ScreenShot& shot, RECT area);
// The ink of the first glyph in `area` from the left: its columns from the first one with ink
// to the next blank one, its rows those where these columns show ink. Empty when none.
RECT FirstGlyphInk(const ScreenShot& shot, RECT area);

// Whether the caption of `window` shows the program's icon (a dark grey square with a cyan
// pulse line), not the system's default one.
bool CaptionShowsProgramIcon(HWND window);

// Waits until ScreenFaults finds nothing (the program may still be painting), saves the
// window's screenshot as `state`, and reports the faults seen last.
::testing::AssertionResult ShowsOnScreen(HWND window, const std::string& state,
                                         const std::vector<HWND>& covers = {});

}  // namespace qv::gui
