// Ctrl-C and SIGTERM as a stop request instead of a sudden end, so that a stopped session
// still writes its stop lines and closes its files.
#pragma once

#include <stop_token>
#include <thread>

namespace qv::cli {

class StopSignals {
 public:
  // Blocks SIGINT and SIGTERM in this thread (and so in every thread it starts later) and
  // waits for them on a thread of its own. Construct before any other thread starts.
  StopSignals();
  ~StopSignals();
  StopSignals(const StopSignals&) = delete;
  StopSignals& operator=(const StopSignals&) = delete;

  std::stop_token token() const { return requested_.get_token(); }

 private:
  std::stop_source requested_;
  std::jthread waiter_;
};

}  // namespace qv::cli
