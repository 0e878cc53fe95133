#include "app/tool_hooks.h"

#include "app/trace_window.h"

namespace qv::app {

// The floating window's hooks are in float_window.cpp, the record list's in
// record_list_window.cpp, the help window's in help_window.cpp.

void OpenTraceWindow(HWND owner, std::string_view outerAddress) {
  ProgramTraceWindow().Open(owner, outerAddress);
}
void CloseTraceWindow() { ProgramTraceWindow().Close(); }

// StartBandwidthTest and OnSpeedtestTimer: speed_test.cpp.

}  // namespace qv::app
