// An HTTP/1.1 server on a thread of its own: one listening socket and every connection served
// with poll(), so no client can hold up another; the route says what each request gets.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <thread>

#include "cli/fleet_options.h"
#include "cli/outputs/http_answer.h"
#include "platform/wake_event.h"

namespace qv::cli {

struct HttpLimits {
  size_t maxConnections;                  // a new one beyond closes the one held up longest
  std::chrono::milliseconds requestTime;  // for a whole request head to come
  std::chrono::milliseconds answerTime;   // for an answer to be taken
};

class HttpServer {
 public:
  HttpServer(HttpRoute route, const HttpLimits& limits);
  ~HttpServer();  // closes every connection and ends the thread at once
  HttpServer(const HttpServer&) = delete;
  HttpServer& operator=(const HttpServer&) = delete;

  // Binds and starts serving on a thread of its own; an error text when it cannot listen,
  // a port that another socket holds included (the port is never shared).
  // Port 0 takes any free port.
  std::string Start(const ListenAddress& address);
  uint16_t port() const { return port_; }  // the port listened on, once started

 private:
  void Serve();

  HttpRoute route_;
  HttpLimits limits_;
  int listener_ = -1;
  uint16_t port_ = 0;
  WakeEvent stop_;
  std::thread thread_;  // last: started once the rest is ready
};

}  // namespace qv::cli
