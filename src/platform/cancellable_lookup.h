// A blocking name lookup that its caller can walk away from: it runs on a thread of its own
// that shares its result with the caller, so a caller that gives up just leaves and the
// thread drops the answer when it finally comes.
#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

#include "platform/resolve.h"
#include "platform/wake_event.h"

namespace qv {

// Starts `lookUp()` on its own thread, then calls `wait(done)`, which returns true once `done`
// is set or false when the caller gives up. The answer, or nothing when given up.
template <typename LookUp, typename Wait>
auto LookUpOnItsOwnThread(LookUp lookUp, Wait wait) -> decltype(lookUp()) {
  using Answer = decltype(lookUp());  // a std::optional of the address type
  struct Pending {
    std::mutex mutex;
    Answer answer;
    WakeEvent done;
  };
  auto pending = std::make_shared<Pending>();
  std::thread([pending, lookUp = std::move(lookUp)] {
    Answer answer = lookUp();
    std::lock_guard guard(pending->mutex);
    pending->answer = std::move(answer);
    pending->done.Set();
  }).detach();
  if (!wait(static_cast<const WakeEvent&>(pending->done))) return std::nullopt;
  std::lock_guard guard(pending->mutex);
  return pending->answer;
}

// `lookUp()`'s answer; nothing when `cancel` is set first.
template <typename LookUp>
auto LookUpUnlessCancelled(LookUp lookUp, const WakeEvent& cancel) -> decltype(lookUp()) {
  if (cancel.IsSet()) return std::nullopt;
  return LookUpOnItsOwnThread(
      std::move(lookUp), [&cancel](const WakeEvent& done) { return WaitForFirst(done, cancel); });
}

}  // namespace qv
