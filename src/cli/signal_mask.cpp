/*
 * Builds the set of stop signals and a scoped guard that blocks them in the calling thread, then
 * restores the mask it saved.
 */
#include "cli/signal_mask.h"

#include <pthread.h>

#include <initializer_list>

namespace qv::cli {

sigset_t StopSignalSet() {
  sigset_t set;
  sigemptyset(&set);
  for (int number : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE}) sigaddset(&set, number);
  return set;
}

StopSignalsBlockedHere::StopSignalsBlockedHere() {
  const sigset_t set = StopSignalSet();
  // The mask before the block is saved in previous_ so that the destructor can restore exactly
  // that mask.
  pthread_sigmask(SIG_BLOCK, &set, &previous_);
}

StopSignalsBlockedHere::~StopSignalsBlockedHere() {
  pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
}

}  // namespace qv::cli
