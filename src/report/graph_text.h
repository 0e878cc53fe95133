// The time graphs' texts (GBK): the time labels the report page and the live graph share, and
// the live graph's values under the pointer, in the words of the report page's pointer script.
#pragma once

#include <cstdint>
#include <string>

#include "report/live_graph.h"

namespace qv {

// A tick step that gives at most about eight labels over `spanSeconds`.
int64_t GraphTickStep(int64_t spanSeconds);
// "HH:mm:ss" for spans under ten minutes, "HH:mm" under a day, else "MM-dd HH:mm".
std::string GraphTickLabel(int64_t second, int64_t spanSeconds);

// "2020-09-13 12:26:40 ~ 12:26:44  IP：1~3ms 平均 2ms 丢包 0/5  外网：无记录"
std::string PointerText(const LiveGraph& graph, GraphSpan span);

}  // namespace qv
