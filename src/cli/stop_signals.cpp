#include "cli/stop_signals.h"

#include <signal.h>
#include <time.h>

namespace qv::cli {
namespace {

sigset_t StopSet() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGTERM);
  return set;
}

}  // namespace

StopSignals::StopSignals(std::function<void()> onSignal) {
  const sigset_t set = StopSet();
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
  waiter_ = std::jthread([onSignal = std::move(onSignal)](std::stop_token done) {
    const sigset_t wanted = StopSet();
    const timespec tick{0, 100'000'000};  // wake now and then to see whether we are done
    while (!done.stop_requested()) {
      if (sigtimedwait(&wanted, nullptr, &tick) > 0) onSignal();
    }
  });
}

StopSignals::~StopSignals() {
  waiter_.request_stop();
  waiter_.join();
}

}  // namespace qv::cli
