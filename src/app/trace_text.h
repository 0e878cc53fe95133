// The route trace window's texts apart from its window: the copied list.
#pragma once

#include <string>
#include <vector>

namespace qv::app {

// The lines first to last, CR LF between two lines and none after the last.
std::string JoinTraceLines(const std::vector<std::string>& lines);

}  // namespace qv::app
