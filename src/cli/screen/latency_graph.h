// A one-line graph of a target's latest latencies for the live view.
#pragma once

#include <cstdint>
#include <deque>
#include <string>

namespace qv::cli {

// The newest latencies that fit in `columns` (at least 1), newest at the right, as block
// characters ▁ to █ scaled to the slowest reply shown; a loss is ×, a column without a probe
// yet a space. Each column is coloured by its latency class when `colour` is set. GBK, one
// terminal column per character.
std::string LatencyGraph(const std::deque<int32_t>& recent, size_t columns, bool colour);

// The slowest reply among the newest `columns` latencies (0 when none).
int32_t GraphScaleMs(const std::deque<int32_t>& recent, size_t columns);

}  // namespace qv::cli
