// A locked queue between threads that post and one thread that drains. Push tells the caller
// whether the consumer must be woken (the queue was empty, or an earlier wake-up could not be
// delivered), so a burst costs one wake-up rather than one per item.
#pragma once

#include <deque>
#include <mutex>
#include <utility>

namespace qv::app {

template <typename T>
class UpdateQueue {
 public:
  enum class PushResult { Refused, Queued, WakeConsumer };

  PushResult Push(T item) {
    std::lock_guard lock(mutex_);
    if (closed_) return PushResult::Refused;
    bool wake = items_.empty() || wakeLost_;
    wakeLost_ = false;
    items_.push_back(std::move(item));
    return wake ? PushResult::WakeConsumer : PushResult::Queued;
  }

  // The wake-up that Push asked for could not be sent: the next Push asks again.
  void WakeFailed() {
    std::lock_guard lock(mutex_);
    wakeLost_ = true;
  }

  std::deque<T> TakeAll() {
    std::lock_guard lock(mutex_);
    std::deque<T> taken;
    taken.swap(items_);
    return taken;
  }

  // Refuses every later Push; what is queued stays for a last TakeAll.
  void Close() {
    std::lock_guard lock(mutex_);
    closed_ = true;
  }

 private:
  std::mutex mutex_;
  std::deque<T> items_;
  bool wakeLost_ = false;
  bool closed_ = false;
};

}  // namespace qv::app
