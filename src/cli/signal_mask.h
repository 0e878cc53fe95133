// The stop signals (Ctrl-C's SIGINT, SIGTERM, SIGHUP, SIGQUIT and SIGPIPE) belong to the thread
// that waits for them (cli/stop_signals.h). Every other thread of the terminal edition keeps
// them blocked from its first instruction on: a stop signal that the kernel hands to a thread
// not blocking it takes its default action and ends the process at once, without stop lines.
#pragma once

#include <signal.h>

namespace qv::cli {

sigset_t StopSignalSet();

// Blocks the stop signals in the calling thread while it lives, so that a thread started
// meanwhile is born with them blocked (a new thread inherits its creator's mask); then gives
// the caller its own mask back.
class StopSignalsBlockedHere {
 public:
  StopSignalsBlockedHere();
  ~StopSignalsBlockedHere();
  StopSignalsBlockedHere(const StopSignalsBlockedHere&) = delete;
  StopSignalsBlockedHere& operator=(const StopSignalsBlockedHere&) = delete;

 private:
  sigset_t previous_;
};

}  // namespace qv::cli
