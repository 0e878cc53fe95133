// The open connections of the metrics server, each read, answered and timed without blocking,
// so that one slow or idle client never holds up another.
#pragma once

#include <poll.h>

#include <chrono>
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace qv::cli {

class MetricsConnections {
 public:
  using Clock = std::chrono::steady_clock;

  MetricsConnections(std::function<std::string()> metricsText, size_t maxCount,
                     std::chrono::milliseconds requestTime, std::chrono::milliseconds answerTime);
  ~MetricsConnections();  // closes every connection
  MetricsConnections(const MetricsConnections&) = delete;
  MetricsConnections& operator=(const MetricsConnections&) = delete;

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
    std::string received;  // request bytes not yet answered
    std::string answer;    // the answer being sent, empty while waiting for a request
    size_t sent = 0;       // bytes of `answer` sent
    bool closeAfter = false;
    bool peerClosed = false;  // the client shut its side: answer what came, then close
    bool done = false;        // to be closed
    Clock::time_point deadline;
  };

  void Receive(Connection& c);
  void TakeRequest(Connection& c, Clock::time_point now);
  void Send(Connection& c, Clock::time_point now);
  void CloseFinished();

  std::function<std::string()> metricsText_;
  size_t maxCount_;
  std::chrono::milliseconds requestTime_;
  std::chrono::milliseconds answerTime_;
  std::vector<Connection> connections_;
};

}  // namespace qv::cli
