#include "app/tool_hooks.h"

namespace qv::app {

// The floating window's hooks are in float_window.cpp, the record list's in
// record_list_window.cpp, the help window's in help_window.cpp.

void OpenTraceWindow(HWND, std::string_view) {}
void CloseTraceWindow() {}

// StartBandwidthTest and OnSpeedtestTimer: speed_test.cpp.

}  // namespace qv::app
