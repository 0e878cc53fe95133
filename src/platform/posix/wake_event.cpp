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
  const uint64_t one = 1;
  while (write(int(native_), &one, sizeof one) < 0 && errno == EINTR) {
  }
}

void WakeEvent::Reset() {
  uint64_t count = 0;
  while (read(int(native_), &count, sizeof count) < 0 && errno == EINTR) {
  }
}

bool WakeEvent::IsSet() const {
  pollfd p{int(native_), POLLIN, 0};
  return poll(&p, 1, 0) > 0;
}

}  // namespace qv
