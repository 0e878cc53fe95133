#include "cli/signal_mask.h"

#include <pthread.h>
#include <signal.h>

namespace qv::cli {

void BlockStopSignalsInThisThread() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

}  // namespace qv::cli
