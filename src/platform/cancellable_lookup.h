// A blocking name lookup that a stop can walk away from: it runs on a thread of its own that
// shares its result with the waiter, so a waiter that gives up just leaves and the thread
// drops the answer when it finally comes.
#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

#include "platform/resolve.h"
#include "platform/wake_event.h"

namespace qv {

// `lookUp()` gives the answer; nothing when `cancel` is set first.
template <typename LookUp>
std::optional<Ipv4Address> LookUpUnlessCancelled(LookUp lookUp, const WakeEvent& cancel) {
  struct Pending {
    std::mutex mutex;
    std::optional<Ipv4Address> answer;
    WakeEvent done;
  };
  if (cancel.IsSet()) return std::nullopt;
  auto pending = std::make_shared<Pending>();
  std::thread([pending, lookUp = std::move(lookUp)] {
    std::optional<Ipv4Address> answer = lookUp();
    std::lock_guard guard(pending->mutex);
    pending->answer = std::move(answer);
    pending->done.Set();
  }).detach();
  if (!WaitForFirst(pending->done, cancel)) return std::nullopt;
  std::lock_guard guard(pending->mutex);
  return pending->answer;
}

}  // namespace qv
