// The open connections of an HTTP server, each read, answered and timed without blocking, so
// that one slow or idle client never holds up another. Requests are answered in turn on a
// kept-alive connection, pipelined ones too; the route says what each answer is.
#pragma once

#include <poll.h>

#include <chrono>
#include <cstddef>
#include <string>
#include <vector>

#include "cli/outputs/http_answer.h"
#include "cli/outputs/http_head.h"

namespace qv::cli {

class HttpConnections {
 public:
  using Clock = std::chrono::steady_clock;

  HttpConnections(HttpRoute route, size_t maxCount, std::chrono::milliseconds requestTime,
                  std::chrono::milliseconds answerTime);
  ~HttpConnections();  // closes every connection
  HttpConnections(const HttpConnections&) = delete;
  HttpConnections& operator=(const HttpConnections&) = delete;

  // Takes over a non-blocking socket; when maxCount are open already, the one that has waited
  // longest for a request is closed first.
  void Add(int socket, Clock::time_point now);
  // Closes the connection that has waited longest for a request; false when none is open.
  bool CloseLongestIdle();
  size_t count() const { return connections_.size(); }

  // One entry per connection, in order, for poll().
  void AppendPollEntries(std::vector<pollfd>& entries) const;
  // Reads, answers and sends what the entries (as appended, with poll's results) allow, then
  // closes what has ended or outlived its time.
  void Serve(const pollfd* entries, Clock::time_point now);
  // Milliseconds until the next connection's time runs out; -1 with none open.
  int MsUntilNextDeadline(Clock::time_point now) const;

 private:
  struct Connection {
    int socket = -1;
    std::string received;    // request bytes not yet answered
    RequestHeadReader head;  // reads the first request of `received`
    std::string answer;      // the answer being sent, empty while waiting for a request
    size_t sent = 0;         // bytes of `answer` sent
    bool closeAfter = false;
    bool peerClosed = false;  // the client shut its side: answer what came, then close
    bool done = false;        // to be closed
    Clock::time_point deadline;
  };

  void Receive(Connection& c);
  void TakeRequest(Connection& c, Clock::time_point now);
  void Send(Connection& c, Clock::time_point now);
  void CloseFinished();

  HttpRoute route_;
  size_t maxCount_;
  std::chrono::milliseconds requestTime_;
  std::chrono::milliseconds answerTime_;
  std::vector<Connection> connections_;
};

}  // namespace qv::cli
