// The time graphs' texts (GBK): the time labels the report page and the live graph share, and
// the live graph's values under the pointer, in the words of the report page's pointer script.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "report/live_graph.h"

namespace qv {

// A tick step that gives at most about eight labels over `spanSeconds`, whatever its length.
int64_t GraphTickStep(int64_t spanSeconds);
// "HH:mm:ss" for spans under ten minutes, "HH:mm" under a day, "MM-dd HH:mm" under about a
// year, "yyyy-MM-dd" under eight years, else "yyyy".
std::string GraphTickLabel(int64_t second, int64_t spanSeconds);
// The labelled times inside (from, to), GraphTickStep apart: multiples of the step, or
// January 1 of every so many years once the step is a year or more.
std::vector<int64_t> GraphTicks(int64_t from, int64_t to);

// A session runs for as long as its program does: days for a person, months or a few years
// for a service. Stamps spanning more than ten years come from a clock set wrong (a machine
// without a clock battery starts in 1970, then a time server moves it on) or from an edited
// file, not from one session.
inline constexpr int64_t kLongestSessionSeconds = int64_t{3653} * 86400;
bool SpanCannotBeASession(int64_t spanSeconds);

// "2020-09-13 12:26:40 ~ 12:26:44  IP：1~3ms 平均 2ms 丢包 0/5  外网：无记录"
std::string PointerText(const LiveGraph& graph, GraphSpan span);

}  // namespace qv
