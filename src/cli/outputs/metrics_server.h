// --metrics-listen: GET /metrics over HTTP/1.1 for Prometheus servers to scrape.
//
// One thread serves every connection with poll(), so no client can hold up another: a scrape
// is answered as soon as its request has come, however many connections sit idle, send slowly
// or leave their answers untaken. What it may hold is bounded: kMaxMetricsConnections
// connections (a new one beyond that closes the one that has held the server up longest,
// waiting for a head or with an answer not taken), kMaxRequestHeadLength bytes of request
// each, one answer each (the metrics text, a few KB) and small kernel queues; a connection
// that has not sent a whole request within kRequestTimeMs, or not taken its answer within
// kAnswerTimeMs, is closed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "cli/fleet_options.h"
#include "cli/outputs/http_server.h"
#include "cli/target_figures.h"

namespace qv::cli {

inline constexpr size_t kMaxMetricsConnections = 256;
inline constexpr int kRequestTimeMs = 15000;
inline constexpr int kAnswerTimeMs = 10000;

class MetricsServer {
 public:
  explicit MetricsServer(FiguresBook& book);

  // Binds and starts serving on a thread of its own; an error text when it cannot listen,
  // a port that another socket holds included (the port is never shared).
  // Port 0 takes any free port.
  std::string Start(const ListenAddress& address) { return server_.Start(address); }
  uint16_t port() const { return server_.port(); }  // the port listened on, once started

 private:
  HttpServer server_;  // its destructor closes every connection and ends the thread at once
};

}  // namespace qv::cli
