// Control identifiers and the window class of the route trace window. The GUI test harness
// finds the window by its class and the controls by these IDs: add new ones, never renumber.
#pragma once

namespace qv::app {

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

inline constexpr wchar_t kTraceWindowClass[] = L"QuorvaneTraceWindow";

}  // namespace qv::app
