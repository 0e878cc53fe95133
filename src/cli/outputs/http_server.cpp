#include "cli/outputs/http_server.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>
#include <vector>

#include "cli/outputs/http_connections.h"
#include "cli/signal_mask.h"

namespace qv::cli {
namespace {

using Clock = HttpConnections::Clock;

constexpr int kListenBacklog = 128;
constexpr int kReceiveQueueLength = 16384;  // asked of the kernel, which doubles it
// Out of descriptors with no connection to give up: accepting waits this long.
constexpr int kAcceptPauseMs = 100;

std::string Where(const ListenAddress& address) {
  const bool v6 = address.host.find(':') != std::string::npos;
  return (v6 ? "[" + address.host + "]" : address.host) + ":" + std::to_string(address.port);
}

// A listening socket on the address's first local address that takes it. SO_REUSEADDR lets
// a restarted program bind while its old connections linger in TIME_WAIT; Linux still
// refuses a port that any other socket listens on. SO_REUSEPORT is never set: it would let a
// second program share the port and take every other scrape.
int Listen(const ListenAddress& address, std::string& problem) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_PASSIVE | AI_NUMERICSERV;
  addrinfo* list = nullptr;
  const std::string port = std::to_string(address.port);
  if (const int error = getaddrinfo(address.host.c_str(), port.c_str(), &hints, &list)) {
    problem = "cannot listen on " + Where(address) + ": " + gai_strerror(error);
    return -1;
  }
  int error = EADDRNOTAVAIL;
  int listener = -1;
  for (const addrinfo* a = list; a != nullptr && listener < 0; a = a->ai_next) {
    const int s = socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (s < 0) {
      error = errno;
      continue;
    }
    const int one = 1;
    setsockopt(s, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    // Accepted connections inherit it: requests pipelined behind an answer not taken wait in
    // the kernel's receive queue, and no request head is longer than kMaxRequestHeadLength.
    const int receiveQueue = kReceiveQueueLength;
    setsockopt(s, SOL_SOCKET, SO_RCVBUF, &receiveQueue, sizeof receiveQueue);
    if (bind(s, a->ai_addr, a->ai_addrlen) == 0 && listen(s, kListenBacklog) == 0) {
      listener = s;
    } else {
      error = errno;
      close(s);
    }
  }
  freeaddrinfo(list);
  if (listener < 0) {
    problem = "cannot listen on " + Where(address) + ": " + std::strerror(error);
    if (error == EADDRINUSE) problem += " (another program holds the port)";
  }
  return listener;
}

// Takes every connection waiting; false when out of descriptors with none to give up.
bool AcceptWaiting(int listener, HttpConnections& connections, Clock::time_point now) {
  for (;;) {
    const int s = accept4(listener, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (s >= 0) {
      connections.Add(s, now);
      continue;
    }
    if (errno == EINTR || errno == ECONNABORTED || errno == EPROTO) continue;
    if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) {
      if (connections.CloseLongestHeld()) continue;
      return false;
    }
    return true;  // EAGAIN: nobody else is waiting
  }
}

}  // namespace

HttpServer::HttpServer(HttpRoute route, const HttpLimits& limits)
    : route_(std::move(route)), limits_(limits) {}

HttpServer::~HttpServer() {
  stop_.Set();
  if (thread_.joinable()) thread_.join();
  if (listener_ >= 0) close(listener_);
}

std::string HttpServer::Start(const ListenAddress& address) {
  std::string problem;
  listener_ = Listen(address, problem);
  if (listener_ < 0) return problem;
  sockaddr_storage bound{};
  socklen_t length = sizeof bound;
  if (getsockname(listener_, reinterpret_cast<sockaddr*>(&bound), &length) == 0) {
    port_ =
        ntohs(bound.ss_family == AF_INET6 ? reinterpret_cast<const sockaddr_in6&>(bound).sin6_port
                                          : reinterpret_cast<const sockaddr_in&>(bound).sin_port);
  }
  const StopSignalsBlockedHere blocked;  // the thread is born with them blocked
  thread_ = std::thread([this] { Serve(); });
  return {};
}

void HttpServer::Serve() {
  HttpConnections connections(route_, limits_.maxConnections, limits_.requestTime,
                              limits_.answerTime);
  std::vector<pollfd> entries;
  Clock::time_point acceptPausedUntil{};
  for (;;) {
    Clock::time_point now = Clock::now();
    const bool accepting = now >= acceptPausedUntil;
    entries.clear();
    entries.push_back({static_cast<int>(stop_.native()), POLLIN, 0});
    entries.push_back({listener_, static_cast<short>(accepting ? POLLIN : 0), 0});
    connections.AppendPollEntries(entries);
    int timeoutMs = connections.MsUntilNextDeadline(now);
    if (!accepting && (timeoutMs < 0 || timeoutMs > kAcceptPauseMs)) timeoutMs = kAcceptPauseMs;
    if (poll(entries.data(), entries.size(), timeoutMs) < 0 && errno != EINTR) return;
    if (entries[0].revents != 0 || stop_.IsSet()) return;
    now = Clock::now();
    connections.Serve(entries.data() + 2, now);
    if ((entries[1].revents & POLLIN) && !AcceptWaiting(listener_, connections, now)) {
      acceptPausedUntil = now + std::chrono::milliseconds(kAcceptPauseMs);
    }
  }
}

}  // namespace qv::cli
