// The window contract of quorvane.exe: every window class, control ID, WM_APP message and
// timer the program defines, in one place. The GUI test harness and tools/drive find windows
// by these classes and controls by these IDs, so they are stable: add new ones, never
// renumber. Names follow the controls' own names (btn_start -> kIdBtnStart). The resource
// IDs stay in resource_ids.h, which the resource compiler reads.
#pragma once

namespace qv::app {

// ---- Window classes (wide names; registered by the program) and captions

inline constexpr wchar_t kMainWindowClass[] = L"QuorvaneMainWindow";
inline constexpr wchar_t kMailboxWindowClass[] = L"QuorvaneMailbox";  // message-only
inline constexpr wchar_t kLogBoxClassNote[] = L"ListBox";  // log boxes are standard list boxes

// The main window's caption: "Quorvane v1.6" + two spaces + credit.
inline constexpr wchar_t kMainWindowCaption[] = L"Quorvane v1.6  by the Quorvane team";

// ---- Messages (WM_APP = 0x8000 and up), each with the window that receives it

// The tray icon reports to the main window with kMsgTray: wParam the icon ID (kTrayIconId),
// lParam the mouse message (WM_LBUTTONDBLCLK, WM_RBUTTONUP, ...).
inline constexpr unsigned kMsgTray = 0x8000 + 1;           // WM_APP + 1
inline constexpr unsigned kMsgGatewayChosen = 0x8000 + 2;  // WM_APP + 2, internal
// The settings file could not be read: its notice, once the main window shows.
inline constexpr unsigned kMsgSettingsProblem = 0x8000 + 3;  // WM_APP + 3, internal
// Open the line graph (the floating window's double click), to the main window.
inline constexpr unsigned kMsgOpenGraph = 0x8000 + 4;  // WM_APP + 4, internal
// The log files of the session stopped taking lines (posted by LoggingFailed from any thread).
inline constexpr unsigned kMsgLoggingFailed = 0x8000 + 6;  // WM_APP + 6, internal
// A name of the session resolved to an IPv6 address that this system cannot probe.
inline constexpr unsigned kMsgIpv6Unavailable = 0x8000 + 7;  // WM_APP + 7, internal
inline constexpr unsigned kTrayIconId = 1;
inline constexpr unsigned kTrayCallbackMessage = kMsgTray;  // NOTIFYICON_VERSION 0 packing
// The last balloon of the notification icon, as properties of the main window (GetPropW from
// another process): a global atom of its text (GlobalGetAtomNameW) and how many were shown
// in this session. Wine's shell keeps no balloon that could be read back.
inline constexpr wchar_t kBalloonTextProperty[] = L"QuorvaneBalloonText";
inline constexpr wchar_t kBalloonCountProperty[] = L"QuorvaneBalloonCount";
// Mailbox wake-up (win/mailbox.h), to a mailbox's message-only window: items wait.
inline constexpr unsigned kMsgMailboxWake = 0x8000 + 10;  // WM_APP + 10

// ---- Timers, by window

// Main window.
inline constexpr int kIdTimerSpeedtest = 1;  // speedtest (bandwidth test)
inline constexpr int kIdTimerLogBoxes = 2;   // applies the log boxes' new line counts
// Graph window: its once-a-second repaint.
inline constexpr int kIdTimerGraphRepaint = 1;
// A mailbox's message-only window: delivers a wake-up that could not be posted.
inline constexpr int kIdTimerLostWake = 1;

// ---- Main window: controls and menus

// Function area.
inline constexpr int kIdGroupFunctions = 100;    // 分组框1
inline constexpr int kIdLabelGatewayAddr = 101;  // 标签1
inline constexpr int kIdComboGateway = 102;      // edit (gateway address combo)
inline constexpr int kIdLabelOuterAddr = 103;    // 标签2
inline constexpr int kIdComboOuter = 104;        // 组合框 (outer address combo)
inline constexpr int kIdLabelGatewaySize = 105;  // 标签27
inline constexpr int kIdEditGatewaySize = 106;   // edit_gway_size
inline constexpr int kIdLabelOuterSize = 107;    // 标签28
inline constexpr int kIdEditOuterSize = 108;     // edit_outer_size
inline constexpr int kIdCheckLog = 109;          // 选择框_记录日志
inline constexpr int kIdBtnStart = 110;          // btn_start
inline constexpr int kIdBtnStop = 111;           // btn_stop
inline constexpr int kIdBtnWindow = 112;         // btn_window
inline constexpr int kIdBtnTracert = 113;        // btn_tracert
inline constexpr int kIdBtnSpeedtest = 114;      // btn_speedtest
inline constexpr int kIdBtnReadme = 115;         // btn_readme

// Result panels: the gateway panel's IDs are kIdPanelBase[0] + offset, the outer panel's
// kIdPanelBase[1] + offset. Use PanelId(target, offset).
inline constexpr int kIdPanelBase[2] = {200, 300};
inline constexpr int PanelId(int target, int offset) { return kIdPanelBase[target] + offset; }

inline constexpr int kOffGroup = 0;           // 分组框_wg / 分组框_ww
inline constexpr int kOffCountLabel0 = 1;     // 8 bucket labels: offsets 1..8 (80 .. 5000)
inline constexpr int kOffCount0 = 11;         // 8 count boxes: offsets 11..18 (edit_wg_80 .. _5000)
inline constexpr int kOffAnalysis = 20;       // edit_wg_fx
inline constexpr int kOffCheckPing = 21;      // 选择框_wg_ping
inline constexpr int kOffEditThreshold = 22;  // edit_wg_500
inline constexpr int kOffLabelPingMid = 23;   // 标签19
inline constexpr int kOffComboPing = 24;      // 组合框_wg_ping
inline constexpr int kOffLabelPingEnd = 25;   // 标签20
inline constexpr int kOffBtnPing = 26;        // btn_wg_ping
inline constexpr int kOffCheckTimeout = 27;   // 选择框_wg_timeout
inline constexpr int kOffLabelTimeoutMid = 28;  // 标签22
inline constexpr int kOffComboTimeout = 29;     // 组合框_wg_timeout
inline constexpr int kOffLabelTimeoutEnd = 30;  // 标签21
inline constexpr int kOffBtnTimeout = 31;       // btn_wg_timeout
inline constexpr int kOffLog = 40;  // edit_wg_log (owner-data list box, class "ListBox")

// Named forms of the per-target IDs the tests use most.
inline constexpr int kIdGroupWg = 200, kIdGroupWw = 300;
inline constexpr int kIdEditWg80 = 211, kIdEditWg160 = 212, kIdEditWg240 = 213, kIdEditWg400 = 214,
                     kIdEditWg640 = 215, kIdEditWg999 = 216, kIdEditWg1000 = 217,
                     kIdEditWg5000 = 218;
inline constexpr int kIdEditWw80 = 311, kIdEditWw160 = 312, kIdEditWw240 = 313, kIdEditWw400 = 314,
                     kIdEditWw640 = 315, kIdEditWw999 = 316, kIdEditWw1000 = 317,
                     kIdEditWw5000 = 318;
inline constexpr int kIdEditWgFx = 220, kIdEditWwFx = 320;
inline constexpr int kIdCheckWgPing = 221, kIdCheckWwPing = 321;
inline constexpr int kIdEditWg500 = 222, kIdEditWw500 = 322;
inline constexpr int kIdComboWgPing = 224, kIdComboWwPing = 324;
inline constexpr int kIdBtnWgPing = 226, kIdBtnWwPing = 326;
inline constexpr int kIdCheckWgTimeout = 227, kIdCheckWwTimeout = 327;
inline constexpr int kIdComboWgTimeout = 229, kIdComboWwTimeout = 329;
inline constexpr int kIdBtnWgTimeout = 231, kIdBtnWwTimeout = 331;
inline constexpr int kIdEditWgLog = 240, kIdEditWwLog = 340;

// Tray menu items.
inline constexpr int kIdMenuOpen = 1001;  // [打开]
inline constexpr int kIdMenuExit = 1002;  // [退出]
// Log box context menu.
inline constexpr int kIdMenuCopy = 1011;
inline constexpr int kIdMenuSelectAll = 1012;

// ---- Floating status, record list and help windows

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

// ---- Route trace window "Tracert": controls

inline constexpr int kIdTraceLabelHost = 1101;   // 标签1
inline constexpr int kIdTraceEditHost = 1102;    // 编辑框1: host name or address to trace
inline constexpr int kIdTraceBtnStart = 1103;    // 按钮: "追踪"
inline constexpr int kIdTraceLabelIp = 1104;     // 标签2
inline constexpr int kIdTraceEditIp = 1105;      // 编辑框2: the resolved address
inline constexpr int kIdTraceLabelSize = 1106;   // 标签3
inline constexpr int kIdTraceEditSize = 1107;    // 编辑框3: data size, 32..128
inline constexpr int kIdTraceSizeArrows = 1108;  // the up/down arrows of 编辑框3
inline constexpr int kIdTraceBtnCopy = 1109;     // 按钮1: "复制"
inline constexpr int kIdTraceList = 1110;        // 列表框1: one hop line per probe

inline constexpr wchar_t kTraceWindowClass[] = L"QuorvaneTraceWindow";  // owned by the main window

// ---- Bandwidth test result window "Speedtest Result"

inline constexpr wchar_t kSpeedResultWindowClass[] = L"QuorvaneSpeedResult";
inline constexpr wchar_t kSpeedResultCaption[] = L"Speedtest Result";
// Outer size at 96 DPI, border and caption included.
inline constexpr int kSpeedResultWidth = 522;
inline constexpr int kSpeedResultHeight = 134;

// Read-only fields, in the order of the parsed figures.
inline constexpr int kIdSpeedServer = 1301;    // 编辑框1
inline constexpr int kIdSpeedProvider = 1302;  // 编辑框2
inline constexpr int kIdSpeedLatency = 1303;   // 编辑框3
inline constexpr int kIdSpeedDownload = 1304;  // 编辑框4
inline constexpr int kIdSpeedUpload = 1305;    // 编辑框5
// The label in front of each field: field ID + kSpeedLabelOffset.
inline constexpr int kSpeedLabelOffset = 10;

// ---- Line graph window "线路图": a top-level window without owner

inline constexpr wchar_t kGraphWindowClass[] = L"QuorvaneGraphWindow";
// The view buttons "最近10分钟", "最近1小时", "整个会话": kIdGraphView0 + GraphView.
inline constexpr int kIdGraphView0 = 1401;
inline constexpr int kIdGraphVerdict = 1404;  // the line's state in words, above the plot
inline constexpr int kIdGraphPointer = 1405;  // the values under the pointer, below the plot

}  // namespace qv::app
