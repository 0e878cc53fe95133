#include "app/tool_hooks.h"

#include "app/trace_window.h"

namespace qv::app {

bool FloatWindowExists() { return false; }
void OpenFloatWindow() {}
void CloseFloatWindow() {}
void SetFloatLabel(ProbeTarget, std::string_view, LatencyColour) {}

void OpenRecordList(HWND, ProbeTarget, EpisodeKind) {}
void CloseRecordList() {}

void OpenHelpWindow(HWND) {}

void OpenTraceWindow(HWND owner, std::string_view outerAddress) {
  ProgramTraceWindow().Open(owner, outerAddress);
}
void CloseTraceWindow() { ProgramTraceWindow().Close(); }

void StartBandwidthTest(HWND) {}
void OnSpeedtestTimer(HWND) {}

}  // namespace qv::app
