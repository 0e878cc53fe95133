// The bandwidth test's result window: its class, caption, size and control IDs. The GUI test
// harness finds the window and its fields by these, so they are stable: add, never renumber.
#pragma once

namespace qv::app {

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

}  // namespace qv::app
