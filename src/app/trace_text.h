// The route trace window's texts apart from its window: the copied list and the data size.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qv::app {

// The lines first to last, CR LF between two lines and none after the last.
std::string JoinTraceLines(const std::vector<std::string>& lines);

// The data size a stored or typed text stands for: its leading number (0 without one),
// clamped to 32..128.
int32_t TraceDataSizeFromText(std::string_view text);

}  // namespace qv::app
