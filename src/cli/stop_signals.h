// Ctrl-C and SIGTERM as a stop request instead of a sudden end, so that a stopped session
// still writes its stop lines and closes its files.
#pragma once

#include <functional>
#include <thread>

namespace qv::cli {

class StopSignals {
 public:
  // Blocks SIGINT and SIGTERM in this thread (and so in every thread it starts later) and
  // waits for them on a thread of its own, which calls `onSignal` for each. Construct before
  // any other thread starts.
  explicit StopSignals(std::function<void()> onSignal);
  ~StopSignals();
  StopSignals(const StopSignals&) = delete;
  StopSignals& operator=(const StopSignals&) = delete;

 private:
  std::jthread waiter_;
};

}  // namespace qv::cli
