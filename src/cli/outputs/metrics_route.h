// What the metrics server's paths answer: GET or HEAD /metrics the metrics text.
#pragma once

#include <functional>
#include <string>

#include "cli/outputs/http_answer.h"

namespace qv::cli {

// GET or HEAD /metrics: 200 with `metricsText()` as the Prometheus text; other paths 404,
// other methods 405.
HttpRoute MetricsRoute(std::function<std::string()> metricsText);

}  // namespace qv::cli
