// --metrics-listen: GET /metrics over HTTP for a Prometheus server to scrape.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "cli/fleet_options.h"
#include "cli/target_figures.h"

namespace qv::cli {

class MetricsServer {
 public:
  explicit MetricsServer(FiguresBook& book);
  ~MetricsServer();  // stops serving and ends the thread
  MetricsServer(const MetricsServer&) = delete;
  MetricsServer& operator=(const MetricsServer&) = delete;

  // Binds and starts serving on a thread of its own; an error text when it cannot bind.
  std::string Start(const ListenAddress& address);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  std::thread thread_;
};

}  // namespace qv::cli
