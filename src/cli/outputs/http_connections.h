// The open connections of an HTTP server, each read, answered and timed without blocking, so
// that one slow or idle client never holds up another. Requests are answered in turn on a
// kept-alive connection, pipelined ones too; the route says what each answer is.
//
// What a connection may hold is bounded: its unanswered request bytes (one head's worth), one
// answer, and a kernel send queue of kSendQueueLength. The next request is read only once the
// answer before it has gone to the kernel, so a client that pipelines requests and never reads
// stops being answered when its queue is full.
#pragma once

#include <poll.h>

#include <chrono>
#include <cstddef>
#include <string>
#include <vector>

#include "cli/outputs/http_answer.h"
#include "cli/outputs/http_head.h"

namespace qv::cli {

inline constexpr int kSendQueueLength = 16384;  // asked of the kernel, which doubles it

class HttpConnections {
 public:
  using Clock = std::chrono::steady_clock;

  HttpConnections(HttpRoute route, size_t maxCount, std::chrono::milliseconds requestTime,
                  std::chrono::milliseconds answerTime);
  ~HttpConnections();  // closes every connection
  HttpConnections(const HttpConnections&) = delete;
  HttpConnections& operator=(const HttpConnections&) = delete;

  // Takes over a non-blocking socket and answers the request that has come on it already;
  // when maxCount are open, the one that has held the server up longest is closed first.
  void Add(int socket, Clock::time_point now);
  // Closes the connection that has held the server up longest (waited for a head to end, or
  // left its answer untaken); false when none is open.
  bool CloseLongestHeld();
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
    bool peerClosed = false;      // the client shut its side: answer what came, then close
    bool done = false;            // to be closed
    Clock::time_point heldSince;  // start of the wait for a head, or for the answer to go
    Clock::time_point deadline;   // when that wait has lasted too long
  };

  void ServeOne(Connection& c, bool readable, Clock::time_point now);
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
