#include "app/tool_hooks.h"

namespace qv::app {

bool FloatWindowExists() { return false; }
void OpenFloatWindow() {}
void CloseFloatWindow() {}
void SetFloatLabel(ProbeTarget, std::string_view, LatencyColour) {}

void OpenRecordList(HWND, ProbeTarget, EpisodeKind) {}
void CloseRecordList() {}

void OpenHelpWindow(HWND) {}

void OpenTraceWindow(HWND, std::string_view) {}
void CloseTraceWindow() {}

// StartBandwidthTest and OnSpeedtestTimer: speed_test.cpp.

}  // namespace qv::app
