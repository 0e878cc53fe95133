#include "cli/stop_signals.h"

#include <pthread.h>

#include "cli/signal_mask.h"

namespace qv::cli {

StopSignals::StopSignals(std::function<void()> onSignal) {
  ::signal(SIGPIPE, SIG_IGN);
  const sigset_t set = StopSignalSet();
  pthread_sigmask(SIG_BLOCK, &set, &previousMask_);
  // Sleeps in sigwaitinfo until a signal comes; the destructor wakes it with one of its own.
  waiter_ = std::jthread([this, onSignal = std::move(onSignal)] {
    const sigset_t wanted = StopSignalSet();
    while (true) {
      const int number = sigwaitinfo(&wanted, nullptr);
      if (done_.load()) return;
      if (number > 0) onSignal();
    }
  });
}

StopSignals::~StopSignals() {
  done_ = true;
  pthread_kill(waiter_.native_handle(), SIGINT);
  waiter_.join();
  pthread_sigmask(SIG_SETMASK, &previousMask_, nullptr);
}

}  // namespace qv::cli
