#include "report/graph_text.h"

#include "core/flow_line.h"

namespace qv {
namespace {

std::string TargetPart(const char* name, const EnvelopeCell& cell) {
  const uint64_t probes = uint64_t{cell.replies} + cell.losses;
  std::string text = std::string(name) + "：";
  if (probes == 0) return text + "无记录";
  if (cell.replies > 0) {
    text += std::to_string(cell.minMs) + "~" + std::to_string(cell.maxMs) + "ms 平均 " +
            std::to_string((cell.sumMs + cell.replies / 2) / cell.replies) + "ms";
  }
  return text + " 丢包 " + std::to_string(cell.losses) + "/" + std::to_string(probes);
}

}  // namespace

int64_t GraphTickStep(int64_t spanSeconds) {
  static constexpr int64_t kSteps[] = {10,    30,    60,    300,   600,    1800,  3600,
                                       10800, 21600, 43200, 86400, 172800, 604800};
  for (int64_t step : kSteps) {
    if (spanSeconds / step <= 8) return step;
  }
  return 2592000;
}

std::string GraphTickLabel(int64_t second, int64_t spanSeconds) {
  const std::string stamp = StampText(second);  // yyyy-MM-dd HH:mm:ss
  if (spanSeconds < 600) return stamp.substr(11, 8);
  if (spanSeconds < 86400) return stamp.substr(11, 5);
  return stamp.substr(5, 11);
}

std::string PointerText(const LiveGraph& graph, GraphSpan span) {
  std::string text = StampText(span.from);
  if (span.to - 1 > span.from) text += " ~ " + StampText(span.to - 1).substr(11);
  return text + "  " + TargetPart("IP", graph.Summary(ProbeTarget::Gateway, span)) + "  " +
         TargetPart("外网", graph.Summary(ProbeTarget::Outer, span));
}

}  // namespace qv
