#include "cli/outputs/http_connections.h"

#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace qv::cli {

HttpConnections::HttpConnections(HttpRoute route, size_t maxCount,
                                 std::chrono::milliseconds requestTime,
                                 std::chrono::milliseconds answerTime)
    : route_(std::move(route)),
      maxCount_(std::max<size_t>(maxCount, 1)),
      requestTime_(requestTime),
      answerTime_(answerTime) {}

HttpConnections::~HttpConnections() {
  for (const Connection& c : connections_) close(c.socket);
}

// The new connection is served at once: a request that came with it is answered before any
// later connection could make it give way, and it holds the server up from now on, so it is
// never the first to go.
void HttpConnections::Add(int socket, Clock::time_point now) {
  while (connections_.size() >= maxCount_ && CloseLongestHeld()) {
  }
  // A fixed send queue: the kernel would otherwise let it grow to megabytes for a client that
  // never reads.
  const int length = kSendQueueLength;
  setsockopt(socket, SOL_SOCKET, SO_SNDBUF, &length, sizeof length);
  Connection c;
  c.socket = socket;
  c.heldSince = now;
  c.deadline = now + requestTime_;
  connections_.push_back(std::move(c));
  ServeOne(connections_.back(), true, now);
  CloseFinished();
}

bool HttpConnections::CloseLongestHeld() {
  if (connections_.empty()) return false;
  const auto longest = std::min_element(
      connections_.begin(), connections_.end(),
      [](const Connection& a, const Connection& b) { return a.heldSince < b.heldSince; });
  close(longest->socket);
  connections_.erase(longest);
  return true;
}

void HttpConnections::AppendPollEntries(std::vector<pollfd>& entries) const {
  for (const Connection& c : connections_) {
    short events = 0;
    if (!c.answer.empty()) {
      events = POLLOUT;
    } else if (!c.peerClosed && c.received.size() < kMaxRequestHeadLength) {
      events = POLLIN;
    }
    entries.push_back({c.socket, events, 0});
  }
}

void HttpConnections::Serve(const pollfd* entries, Clock::time_point now) {
  for (size_t i = 0; i < connections_.size(); ++i) {
    Connection& c = connections_[i];
    const short revents = entries[i].revents;
    if (revents & POLLNVAL) c.done = true;
    ServeOne(c, (revents & (POLLIN | POLLHUP | POLLERR)) != 0, now);
  }
  CloseFinished();
}

int HttpConnections::MsUntilNextDeadline(Clock::time_point now) const {
  if (connections_.empty()) return -1;
  Clock::time_point next = Clock::time_point::max();
  for (const Connection& c : connections_) next = std::min(next, c.deadline);
  if (next <= now) return 0;
  return static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(next - now).count());
}

// Reads only while no answer waits to go: the requests a client sends beyond it stay in the
// kernel's receive queue until it takes the answer.
void HttpConnections::ServeOne(Connection& c, bool readable, Clock::time_point now) {
  if (!c.done && c.answer.empty() && readable) Receive(c);
  if (!c.done && c.answer.empty()) TakeRequest(c, now);
  if (!c.done && !c.answer.empty()) Send(c, now);
  if (!c.done && now >= c.deadline) c.done = true;
}

// Reads what has come, up to the longest head a request may have.
void HttpConnections::Receive(Connection& c) {
  char buffer[4096];
  while (c.received.size() < kMaxRequestHeadLength) {
    const size_t room = std::min(sizeof buffer, kMaxRequestHeadLength - c.received.size());
    const ssize_t n = recv(c.socket, buffer, room, MSG_DONTWAIT);
    if (n > 0) {
      c.received.append(buffer, static_cast<size_t>(n));
    } else if (n == 0) {
      c.peerClosed = true;
      return;
    } else if (errno == EINTR) {
      continue;
    } else {
      if (errno != EAGAIN && errno != EWOULDBLOCK) c.done = true;
      return;
    }
  }
}

// Answers the first request received, if it has come whole. With nothing left to answer, a
// client that has shut its side is done.
void HttpConnections::TakeRequest(Connection& c, Clock::time_point now) {
  const RequestHead head = c.head.Read(c.received);
  if (head.state == RequestHeadState::Incomplete) {
    if (c.peerClosed) c.done = true;
    return;
  }
  HttpAnswer answer = AnswerRequest(head, route_);
  c.received.erase(0, head.state == RequestHeadState::Complete ? head.length : c.received.size());
  c.head.Restart();
  c.answer = std::move(answer.bytes);
  c.sent = 0;
  c.closeAfter = answer.closeAfter;
  c.heldSince = now;
  c.deadline = now + answerTime_;
}

// Sends as much as the socket takes; a whole answer sent, the next request (already received,
// as pipelining clients send) is answered in turn.
void HttpConnections::Send(Connection& c, Clock::time_point now) {
  while (!c.done && !c.answer.empty()) {
    const ssize_t n = send(c.socket, c.answer.data() + c.sent, c.answer.size() - c.sent,
                           MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n < 0) {
      if (errno == EINTR) continue;
      if (errno != EAGAIN && errno != EWOULDBLOCK) c.done = true;
      return;
    }
    c.sent += static_cast<size_t>(n);
    if (c.sent < c.answer.size()) continue;
    c.answer.clear();
    if (c.closeAfter) {
      c.done = true;
      return;
    }
    c.heldSince = now;
    c.deadline = now + requestTime_;
    TakeRequest(c, now);
  }
}

void HttpConnections::CloseFinished() {
  std::erase_if(connections_, [](const Connection& c) {
    if (c.done) close(c.socket);
    return c.done;
  });
}

}  // namespace qv::cli
