// The record list window "记录列表": four list boxes, one per target and episode kind, filled
// once when the window opens by a short worker (record_fill.h). Modeless, owned by the main
// window; any "查记录" button opens it, and one that finds it open brings it to the front with
// its old lists.
#pragma once

#include <windows.h>

#include "app/record_fill.h"

namespace qv {
class Session;
}  // namespace qv

namespace qv::app {

inline constexpr int kRecordListWidth = 665, kRecordListHeight = 509;

// The main window's "查记录" buttons: the window owned by `owner`, its lists from `session`.
// CloseRecordList also waits for the window's filling workers (each ends within one list's
// build), so it must come before the session goes away.
void OpenRecordList(HWND owner, Session& session);
void CloseRecordList();

// Opens the window owned by `owner` and starts its fill from `source`, or, when it is open,
// restores it (minimised) or activates it without refilling.
void OpenRecordListWindow(HWND owner, RecordSource source);
// Destroys the window if it exists; its fill is asked to stop and not waited for.
void CloseRecordListWindow();
HWND RecordListWindowHandle();

}  // namespace qv::app
