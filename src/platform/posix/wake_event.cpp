#include "platform/wake_event.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace qv {

// An eventfd is readable while its counter is above zero: set = counter > 0.
WakeEvent::WakeEvent() : native_(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {
  // Without it no stop could wake a wait; a process that cannot make one descriptor cannot
  // run a session either.
  if (native_ < 0) std::abort();
}

WakeEvent::~WakeEvent() { close(int(native_)); }

void WakeEvent::Set() {
  set_.store(true, std::memory_order_release);
  const uint64_t one = 1;
  while (write(int(native_), &one, sizeof one) < 0 && errno == EINTR) {
  }
}

void WakeEvent::Reset() {
  uint64_t count = 0;
  while (read(int(native_), &count, sizeof count) < 0 && errno == EINTR) {
  }
  set_.store(false, std::memory_order_release);
}

bool WakeEvent::WaitFor(std::chrono::milliseconds interval) const {
  using Clock = std::chrono::steady_clock;
  const Clock::time_point deadline = Clock::now() + interval;
  for (;;) {
    if (IsSet()) return true;
    const auto left = std::chrono::duration_cast<std::chrono::nanoseconds>(deadline - Clock::now());
    if (left.count() <= 0) return false;
    const timespec wait{time_t(left.count() / 1000000000), long(left.count() % 1000000000)};
    pollfd p{int(native_), POLLIN, 0};
    const int ready = ppoll(&p, 1, &wait, nullptr);
    if (ready > 0) return true;
    if (ready < 0 && errno != EINTR) return IsSet();
  }
}

bool WaitForFirst(const WakeEvent& first, const WakeEvent& second) {
  pollfd waits[2] = {{int(first.native()), POLLIN, 0}, {int(second.native()), POLLIN, 0}};
  while (!first.IsSet() && !second.IsSet()) {
    if (ppoll(waits, 2, nullptr, nullptr) < 0 && errno != EINTR) break;
  }
  return first.IsSet();
}

}  // namespace qv
