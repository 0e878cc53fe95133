// The line graph "线路图": both targets' replies on one time axis while a session runs, per
// pixel column the lowest-to-highest band and the mean line, losses in a strip below, the
// outer host's outages shaded in the diagnosis' colours, the line's state in words above,
// three views and the values under the pointer below. It draws from the main window's
// LiveGraph (which outlives it) once a second, into a memory bitmap, and only while open: the
// probes never wait for it. Opened from the main window's system menu and by a double click
// on the floating window; one at a time, without owner, its object living with the window.
#pragma once

#include <windows.h>

#include <functional>
#include <string>

#include "report/live_graph.h"

namespace qv::app {

// The system command of "线路图" (the low four bits belong to the system).
inline constexpr UINT kGraphSystemCommand = 0x0220;
// Appends the item to the window's system menu.
void AddGraphMenuItem(HWND window);

// Client size at 96 DPI.
inline constexpr int kGraphClientWidth = 760, kGraphClientHeight = 506;

struct GraphSource {
  const LiveGraph* graph = nullptr;
  // The line's state in words (GBK), asked once a second.
  std::function<std::string()> stateText;
};

// Opens the window, or brings the open one to the front.
void OpenGraphWindow(GraphSource source);
void CloseGraphWindow();
// The window's handle while it exists, else nullptr.
HWND GraphWindowHandle();

}  // namespace qv::app
