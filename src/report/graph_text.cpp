/*
 * Builds the graphs' time ticks and labels and the pointer's text: GraphTickStep picks a step from
 * a fixed ladder, GraphTicks places ticks on multiples of it or on January 1, GraphTickLabel cuts
 * part of a stamp, and PointerText joins two TargetPart summaries.
 */
#include "report/graph_text.h"

#include <charconv>
#include <cstdint>
#include <cstdio>

#include "core/flow_line.h"

namespace qv {
namespace {

constexpr int64_t kMonth = 30 * 86400;
constexpr int64_t kQuarter = 91 * 86400;
constexpr int64_t kHalfYear = 182 * 86400;
constexpr int64_t kYear = 365 * 86400;

std::string TargetPart(const char* name, const EnvelopeCell& cell) {
  const uint64_t probes = uint64_t{cell.replies} + cell.losses;
  std::string text = std::string(name) + "：";
  if (probes == 0) return text + "无记录";
  if (cell.replies > 0) {
    // Adding half the reply count before dividing rounds the mean to nearest: a sum of 7 over 2
    // replies gives (7 + 1) / 2 = 4.
    text += std::to_string(cell.minMs) + "~" + std::to_string(cell.maxMs) + "ms 平均 " +
            std::to_string((cell.sumMs + cell.replies / 2) / cell.replies) + "ms";
  }
  return text + " 丢包 " + std::to_string(cell.losses) + "/" + std::to_string(probes);
}

}  // namespace

int64_t GraphTickStep(int64_t spanSeconds) {
  static constexpr int64_t kSteps[] = {10,     30,     60,       300,      600,   1800,
                                       3600,   10800,  21600,    43200,    86400, 172800,
                                       604800, kMonth, kQuarter, kHalfYear};
  for (int64_t step : kSteps) {
    // The first step that fits the span at most 8 times wins: a 2700 s span gives 2700 / 300 = 9,
    // too many, then 2700 / 600 = 4.
    if (spanSeconds / step <= 8) return step;
  }
  // Years in steps of 1, 2, 5, 10, 20, 50...: eight labels whatever the stamps say, even
  // when a clock set wrong makes a "session" of centuries. 5e10 years already fit any span
  // of 64-bit seconds eight times.
  int64_t step = kYear;
  for (int64_t years = 1; years <= 10'000'000'000; years *= 10) {
    for (int64_t factor : {1, 2, 5}) {
      step = years * factor * kYear;
      if (spanSeconds / step <= 8) return step;
    }
  }
  return step;
}

std::string GraphTickLabel(int64_t second, int64_t spanSeconds) {
  const std::string stamp = StampText(second);  // yyyy-MM-dd HH:mm:ss
  if (spanSeconds < 600) return stamp.substr(11, 8);
  if (spanSeconds < 86400) return stamp.substr(11, 5);
  if (spanSeconds < 2 * kHalfYear) return stamp.substr(5, 11);
  if (spanSeconds < 8 * kYear) return stamp.substr(0, 10);
  return stamp.substr(0, 4);
}

std::vector<int64_t> GraphTicks(int64_t from, int64_t to) {
  std::vector<int64_t> ticks;
  const int64_t step = GraphTickStep(to - from);
  if (step < kYear) {
    // Division truncates toward zero, so a negative remainder moves the quotient down: from = -25
    // with step 10 gives -3, and the first tick is -20.
    const int64_t below = from / step - (from % step < 0 ? 1 : 0);  // floor, before 1970 too
    for (int64_t s = (below + 1) * step; s < to; s += step) ticks.push_back(s);
    return ticks;
  }
  // Whole years on January 1, as stamps can name them (years 0000 to 9999).
  const int64_t years = step / kYear;
  int64_t year = 0;
  // Reads the year digits of from's stamp; the first candidate is the next multiple of the step in
  // years above it, so 2023 with a 5-year step starts at 2025.
  const std::string first = StampText(from);
  std::from_chars(first.data(), first.data() + 4, year);
  for (year = (year / years + 1) * years; year <= 9999; year += years) {
    char stamp[48];
    std::snprintf(stamp, sizeof stamp, "%04lld-01-01 00:00:00", static_cast<long long>(year));
    const int64_t s = StampSeconds(stamp);
    if (s >= to) break;
    if (s > from) ticks.push_back(s);
  }
  return ticks;
}

bool SpanCannotBeASession(int64_t spanSeconds) { return spanSeconds > kLongestSessionSeconds; }

std::string PointerText(const LiveGraph& graph, GraphSpan span) {
  std::string text = StampText(span.from);
  if (span.to - 1 > span.from) text += " ~ " + StampText(span.to - 1).substr(11);
  return text + "  " + TargetPart("IP", graph.Summary(ProbeTarget::Gateway, span)) + "  " +
         TargetPart("外网", graph.Summary(ProbeTarget::Outer, span));
}

}  // namespace qv
