// Ctrl-C, SIGTERM, SIGHUP, SIGQUIT and SIGPIPE as a stop request instead of a sudden end, so
// that a stopped session still writes its stop lines, closes its files and gives the terminal
// back as it found it.
#pragma once

#include <signal.h>

#include <atomic>
#include <functional>
#include <thread>

namespace qv::cli {

class StopSignals {
 public:
  // Blocks the stop signals in this thread (and so in every thread it starts later) and
  // waits for them on a thread of its own, which calls `onSignal` for each. A thread started
  // before must have been born with them blocked (StopSignalsBlockedHere). SIGPIPE is ignored
  // from then on: a write to a closed pipe fails with EPIPE instead.
  explicit StopSignals(std::function<void()> onSignal);
  // Ends the waiting thread and unblocks the signals again.
  ~StopSignals();
  StopSignals(const StopSignals&) = delete;
  StopSignals& operator=(const StopSignals&) = delete;

 private:
  sigset_t previousMask_;
  std::atomic<bool> done_{false};
  std::jthread waiter_;
};

}  // namespace qv::cli
