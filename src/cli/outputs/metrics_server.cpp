/*
 * Wires an HttpServer to the metrics route, each 200 answer rendering the book's current snapshot
 * plus its extra metrics under this header's limits.
 */
#include "cli/outputs/metrics_server.h"

#include <chrono>

#include "cli/outputs/metrics_route.h"
#include "cli/outputs/metrics_text.h"

namespace qv::cli {

// The book is captured by reference, so it must outlive the server.
MetricsServer::MetricsServer(FiguresBook& book)
    : server_(MetricsRoute([&book] { return MetricsText(book.Snapshot()) + book.ExtraMetrics(); }),
              {kMaxMetricsConnections, std::chrono::milliseconds(kRequestTimeMs),
               std::chrono::milliseconds(kAnswerTimeMs)}) {}

}  // namespace qv::cli
