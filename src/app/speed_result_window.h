// The window that shows a bandwidth test's result: a modal dialog of the main window with the
// five figures parsed from the captured output of the external program.
#pragma once

#include <windows.h>

#include <string_view>

namespace qv::app {

// Parses `output`; when it holds a result, shows the figures in a window owned by `owner`
// (disabled meanwhile) and returns when the user has closed it. When it holds none, the
// window is never shown and a notice says so instead.
void OpenSpeedResultWindow(HWND owner, std::string_view output);

}  // namespace qv::app
