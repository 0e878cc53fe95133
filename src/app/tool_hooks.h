// The windows that the main window's buttons open and that are built elsewhere: the floating
// status window, the record list, the help window, the route trace and the bandwidth test.
// Until they exist these hooks do nothing; each later change fills its own hook.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

#include "core/episodes.h"
#include "core/latency_stats.h"
#include "core/probe_target.h"
#include "core/session.h"

namespace qv::app {

// Floating status window (btn_window toggles it; a running probe sets its labels).
bool FloatWindowExists();
void OpenFloatWindow();
void CloseFloatWindow();
void SetFloatLabel(ProbeTarget target, std::string_view text, LatencyColour colour);

// Record list window, modeless and owned by the main window; its lists come from `session`.
// CloseRecordList also waits for the window's filling workers (each ends within one list's
// build), so it must come before the session goes away.
void OpenRecordList(HWND owner, Session& session);
void CloseRecordList();

// Help window, modal, owned by the main window.
void OpenHelpWindow(HWND owner);

// Route trace window, owned by the main window; traces the outer address unless a trace runs.
void OpenTraceWindow(HWND owner, std::string_view outerAddress);
void CloseTraceWindow();

// Bandwidth test, and the main window's `speedtest` timer that belongs to it.
void StartBandwidthTest(HWND owner);
void OnSpeedtestTimer(HWND owner);

}  // namespace qv::app
