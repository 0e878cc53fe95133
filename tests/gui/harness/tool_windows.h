// The program's tool windows as a user sees them: the floating status window with the colours
// its labels show on the screen, and the route trace window with its list.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "app/window_contract.h"
#include "quorvane_app.h"

namespace qv::gui {

// The program's top-level window of this class, visible or not, or nullptr.
HWND WindowOfClass(const QuorvaneApp& app, const wchar_t* className);

HWND FloatWindow(const QuorvaneApp& app);
// The floating window once it shows, or nullptr.
HWND WaitForFloatWindow(const QuorvaneApp& app);

// The colour on the screen at the right end of a label, where no text is drawn.
COLORREF LabelBackground(HWND label);
// The colours a window shows on the screen, row by row; empty when it cannot be read.
std::vector<COLORREF> ScreenPixels(HWND window);

// The items of a list box, first to last.
std::vector<std::string> ListBoxLines(HWND list);

// The program's route trace window and its controls.
struct TraceView {
  HWND window = nullptr;

  HWND Item(int id) const { return GetDlgItem(window, id); }
  std::string Text(int id) const;
  bool Enabled(int id) const { return IsWindowEnabled(Item(id)) != FALSE; }
  std::vector<std::string> Lines() const { return ListBoxLines(Item(app::kIdTraceList)); }
  int ListHeight() const;
  void Click(int id) const { PostMessageA(Item(id), BM_CLICK, 0, 0); }
};

// The program's visible route trace windows.
std::vector<HWND> TraceWindows(const QuorvaneApp& app);

}  // namespace qv::gui
