/*
 * Builds the metrics server's route: the returned lambda owns the text callback, checks the method
 * first, then the path, and calls metricsText only for a 200 answer.
 */
#include "cli/outputs/metrics_route.h"

#include <utility>

#include "cli/outputs/metrics_text.h"

namespace qv::cli {

HttpRoute MetricsRoute(std::function<std::string()> metricsText) {
  return [metricsText = std::move(metricsText)](const RequestHead& head) -> HttpResponse {
    const std::string plain = "text/plain; charset=utf-8";
    if (head.method != "GET" && head.method != "HEAD") {
      return {"405 Method Not Allowed", plain, "only GET and HEAD\n", "Allow: GET, HEAD\r\n"};
    }
    if (head.path != "/metrics")
      return {"404 Not Found", plain, "the metrics are at /metrics\n", {}};
    return {"200 OK", std::string(kMetricsContentType), metricsText(), {}};
  };
}

}  // namespace qv::cli
