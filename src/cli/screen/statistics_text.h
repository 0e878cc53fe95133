// The statistics beyond the counts as the terminal shows them, in the program's GBK.
#pragma once

#include <string>

#include "core/rtt_statistics.h"

namespace qv::cli {

// "抖动:4.2ms  中位:16ms  p95:55ms  p99:59ms  最大:1999ms  最长连续丢包:3"; "--" for a figure
// that needs more replies.
std::string StatisticsLine(const RttStatistics& statistics);

}  // namespace qv::cli
