/*
 * Draws a target's recent latencies as one line of block characters. GraphScaleMs finds the
 * slowest reply among the columns shown. LatencyGraph scales each reply against that value into
 * one of eight levels, marks a negative latency (a loss) with a cross, and pads missing columns
 * with leading spaces. A colour escape is written only where the colour changes from the previous
 * column.
 */
#include "cli/screen/latency_graph.h"

#include <algorithm>
#include <string_view>

#include "core/latency_stats.h"

namespace qv::cli {
namespace {

constexpr std::string_view kLevels[] = {"▁", "▂", "▃", "▄", "▅", "▆", "▇", "█"};
constexpr std::string_view kLoss = "×";
constexpr std::string_view kReset = "\x1b[0m";

// Foreground colours of the latency classes, as the label's backgrounds go.
std::string_view Foreground(LatencyColour colour) {
  switch (colour) {
    case LatencyColour::Failure:
      return "\x1b[1;91m";
    case LatencyColour::Fast:
      return "\x1b[92m";
    case LatencyColour::Medium:
      return "\x1b[96m";
    case LatencyColour::Slowish:
      return "\x1b[93m";
    case LatencyColour::Slow:
      break;
  }
  return "\x1b[91m";
}

}  // namespace

// A negative latency never lifts the result above its start of 0, so a window of losses only gives
// 0; zero columns count as one.
int32_t GraphScaleMs(const std::deque<int32_t>& recent, size_t columns) {
  const size_t shown = std::min(recent.size(), std::max<size_t>(columns, 1));
  int32_t slowest = 0;
  // Starts at the oldest of the newest `shown` entries: with 5 entries and 3 columns, indices 2 to
  // 4.
  for (size_t i = recent.size() - shown; i < recent.size(); ++i) {
    slowest = std::max(slowest, recent[i]);
  }
  return slowest;
}

std::string LatencyGraph(const std::deque<int32_t>& recent, size_t columns, bool colour) {
  columns = std::max<size_t>(columns, 1);
  const size_t shown = std::min(recent.size(), columns);
  // Floored at 1 so the division below never divides by zero when only losses are shown.
  const int32_t scale = std::max(GraphScaleMs(recent, columns), 1);
  // Leading spaces fill the columns without a probe yet, keeping the newest reply at the right
  // edge.
  std::string line(columns - shown, ' ');
  std::string_view current;  // the colour in force, to write each change once
  for (size_t i = recent.size() - shown; i < recent.size(); ++i) {
    const int32_t latency = recent[i];
    if (colour) {
      const std::string_view wanted = Foreground(ClassifyLatency(latency).colour);
      if (wanted != current) line += wanted;
      current = wanted;
    }
    if (latency < 0) {
      line += kLoss;
      continue;
    }
    // Rounded up, so that every reply shows at least the lowest block.
    const int64_t level = (int64_t{latency} * 8 + scale - 1) / scale;
    line += kLevels[std::clamp<int64_t>(level, 1, 8) - 1];
  }
  // The reset follows only when a colour was written at all.
  if (colour && !current.empty()) line += kReset;
  return line;
}

}  // namespace qv::cli
