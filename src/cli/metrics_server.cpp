#include "cli/metrics_server.h"

#include <httplib.h>

#include "cli/metrics_text.h"
#include "cli/signal_mask.h"

namespace qv::cli {

struct MetricsServer::Impl {
  httplib::Server server;
};

MetricsServer::MetricsServer(FiguresBook& book) : impl_(std::make_unique<Impl>()) {
  // A scrape now and then needs no more than one connection thread.
  impl_->server.new_task_queue = [] { return new httplib::ThreadPool(1); };
  impl_->server.Get("/metrics", [&book](const httplib::Request&, httplib::Response& response) {
    response.set_content(MetricsText(book.Snapshot()), kMetricsContentType);
  });
}

MetricsServer::~MetricsServer() {
  impl_->server.stop();
  if (thread_.joinable()) thread_.join();
}

std::string MetricsServer::Start(const ListenAddress& address) {
  if (!impl_->server.bind_to_port(address.host.c_str(), address.port)) {
    return "cannot listen on " + address.host + ":" + std::to_string(address.port);
  }
  // The pool's thread starts from this one and inherits its signal mask.
  thread_ = std::thread([this] {
    BlockStopSignalsInThisThread();
    impl_->server.listen_after_bind();
  });
  return {};
}

}  // namespace qv::cli
