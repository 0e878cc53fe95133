// The stop signals (Ctrl-C's SIGINT, SIGTERM, SIGHUP, SIGQUIT and SIGPIPE) belong to the thread
// that waits for them (cli/stop_signals.h). Every other thread of the terminal edition keeps
// them blocked from its first instruction on: a stop signal that the kernel hands to a thread
// not blocking it takes its default action and ends the process at once, without stop lines.
#pragma once

#include <signal.h>

namespace qv::cli {

sigset_t StopSignalSet();

// Past a file size limit (ulimit -f) a write then fails with EFBIG, as on a full disk, and
// the writer cuts back or removes what it began, instead of the signal ending the process in
// the middle of a line or a page. Programs started later get the signal's default back
// (platform/posix/spawn.cpp).
inline void IgnoreFileSizeSignal() { ::signal(SIGXFSZ, SIG_IGN); }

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
