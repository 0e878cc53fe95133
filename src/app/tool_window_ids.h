// Window classes, control IDs and observables of the floating status window, the record list
// window and the help window. The GUI test harness finds them by these names, so they are
// stable: add new ones, never renumber.
#pragma once

namespace qv::app {

// Floating status window: a top-level tool window without owner.
inline constexpr wchar_t kFloatWindowClass[] = L"QuorvaneFloatWindow";
inline constexpr int kIdFloatLabelWg = 1;  // lable_wg, gateway target
inline constexpr int kIdFloatLabelWw = 2;  // lable_ww, outer target

// Record list window "记录列表", owned by the main window.
inline constexpr wchar_t kRecordListWindowClass[] = L"QuorvaneRecordList";
// Per row (gateway HighPing, gateway Timeout, outer HighPing, outer Timeout): the group box
// kIdRecordGroup0 + row, its list box kIdRecordList0 + row and its "无数据" label
// kIdRecordEmpty0 + row.
inline constexpr int kIdRecordGroup0 = 10;  // 分组框1, 分组框2, 分组框4, 分组框3
inline constexpr int kIdRecordList0 = 20;   // list_wg_ping, list_wg_out, list_ww_ping, list_ww_out
inline constexpr int kIdRecordEmpty0 = 30;  // 标签1 .. 标签4
// A property of the record list window, set (to 1) once the four lists have been filled;
// readable from another process with GetPropW.
inline constexpr wchar_t kRecordFilledProperty[] = L"QuorvaneRecordListFilled";

// Help window "程序说明": a modal dialog owned by the main window.
inline constexpr int kIdHelpText = 1;  // 标签1

}  // namespace qv::app
