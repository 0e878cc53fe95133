/*
 * Formats RTT statistics into one line, with "--" wherever the statistics cannot yet give a
 * figure.
 */
#include "cli/screen/statistics_text.h"

#include "util/conversions.h"

namespace qv::cli {
namespace {

// An absent value prints as "--" without a unit.
std::string Ms(const std::optional<int32_t>& ms) { return ms ? IntText(*ms) + "ms" : "--"; }

}  // namespace

std::string StatisticsLine(const RttStatistics& s) {
  const auto jitter = s.JitterMs();
  return "抖动:" + (jitter ? FixedText(*jitter, 1) + "ms" : std::string("--")) +
         "  中位:" + Ms(s.QuantileMs(0.5)) + "  p95:" + Ms(s.QuantileMs(0.95)) +
         "  p99:" + Ms(s.QuantileMs(0.99)) + "  最大:" + Ms(s.MaxMs()) +
         "  最长连续丢包:" + std::to_string(s.longestLossRun());
}

}  // namespace qv::cli
