// The help window "程序说明": a modal dialog owned by the main window, white, with one label
// that holds the whole help text (kept in help_window.cpp). The owner takes no input until it
// is closed.
#pragma once

#include <windows.h>

namespace qv::app {

inline constexpr int kHelpWidth = 520;
inline constexpr int kHelpLabelLeft = 10, kHelpLabelTop = 4;
inline constexpr int kHelpLabelWidth = 502, kHelpLabelHeight = 508;

// btn_readme: runs the dialog and returns when it is closed.
void OpenHelpWindow(HWND owner);

}  // namespace qv::app
