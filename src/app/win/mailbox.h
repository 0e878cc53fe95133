// The one way a worker hands something to a window's thread. Post from any thread: the item
// goes into a locked queue and, when the queue was empty (or an earlier wake-up was lost), one
// message wakes the mailbox's message-only window on the owner's thread, which calls the
// owner back to drain the whole queue in one batch. A wake-up that cannot be posted (the
// thread's message queue is full) is asked for again by the next Post and by the wake
// window's own retry tick, so the last item never waits for a Post that may not come.
// Close refuses every later Post and drops what waits; it is also the workers' stop request
// (`closed()`). Items that carry a session `generation` can be drained for one session only.
#pragma once

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <utility>

namespace qv::app {

// The locked queue inside a mailbox. Push tells the caller whether the consumer must be woken
// (the queue was empty, or an earlier wake-up could not be delivered), so a burst costs one
// wake-up rather than one per item.
template <typename T>
class UpdateQueue {
 public:
  enum class PushResult { Refused, Queued, WakeConsumer };

  PushResult Push(T item) {
    return Push(std::move(item), [] { return true; });
  }

  // `wake` runs under the queue's lock when the consumer must be woken, and returns whether
  // the wake-up went out. Close takes the same lock, so no wake-up follows a Close.
  template <typename Wake>
  PushResult Push(T item, Wake&& wake) {
    std::lock_guard lock(mutex_);
    if (closed_) return PushResult::Refused;
    const bool needed = items_.empty() || wakeLost_;
    items_.push_back(std::move(item));
    if (!needed) return PushResult::Queued;
    wakeLost_ = !wake();
    return PushResult::WakeConsumer;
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

  bool closed() const {
    std::lock_guard lock(mutex_);
    return closed_;
  }

 private:
  mutable std::mutex mutex_;
  std::deque<T> items_;
  bool wakeLost_ = false;
  bool closed_ = false;
};

// The mailbox's message-only window on the owner's thread: the wake message and the retry
// tick end there and become calls of `onWake`.
class MailboxWake {
 public:
  MailboxWake() = default;
  ~MailboxWake() { Destroy(false); }
  MailboxWake(const MailboxWake&) = delete;
  MailboxWake& operator=(const MailboxWake&) = delete;

  bool Create(std::function<void()> onWake);
  // Any thread. False when no wake-up could be posted; the retry tick then wakes the owner.
  bool Post();
  // On the owner's thread: `lastWake` calls the owner once more before the window goes.
  void Destroy(bool lastWake);
  HWND window() const { return window_.load(); }

 private:
  template <typename>
  friend LRESULT CALLBACK OwnedWindowProc(HWND, UINT, WPARAM, LPARAM);
  LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam);

  std::atomic<HWND> window_{nullptr};
  std::function<void()> onWake_;
  std::atomic<bool> lost_{false};
};

template <typename T>
class Mailbox {
 public:
  Mailbox() = default;
  ~Mailbox() { Close(); }
  Mailbox(const Mailbox&) = delete;
  Mailbox& operator=(const Mailbox&) = delete;

  // On the owner's thread. `onWake` runs there whenever posted items wait.
  bool Create(std::function<void()> onWake) { return wake_.Create(std::move(onWake)); }

  // From any thread. False only when refused (closed); a wake-up that could not be posted is
  // retried and the item waits for the next drain.
  bool Post(T item) {
    using Result = typename UpdateQueue<T>::PushResult;
    return queue_.Push(std::move(item), [this] { return wake_.Post(); }) != Result::Refused;
  }

  // On the owner's thread: every waiting item, in order.
  std::deque<T> TakeAll() { return queue_.TakeAll(); }

  // Applies every waiting item in order, those posted meanwhile included; returns how many.
  template <typename Apply>
  size_t Drain(Apply&& apply) {
    size_t applied = 0;
    for (auto batch = TakeAll(); !batch.empty(); batch = TakeAll()) {
      for (T& item : batch) {
        apply(item);
        ++applied;
      }
    }
    return applied;
  }

  // Drain for items of one session only: the others (of a session that has ended) are
  // dropped.
  template <typename Apply>
  size_t Drain(uint64_t generation, Apply&& apply) {
    size_t applied = 0;
    Drain([&](T& item) {
      if (item.generation != generation) return;
      apply(item);
      ++applied;
    });
    return applied;
  }

  // On the owner's thread: refuses every later Post and drops what waits.
  void Close() { Shut(false); }
  // Close, after one last call of `onWake` for what waits.
  void Destroy() { Shut(true); }

  bool closed() const { return queue_.closed(); }
  HWND window() const { return wake_.window(); }

 private:
  void Shut(bool lastWake) {
    queue_.Close();
    wake_.Destroy(lastWake);
    queue_.TakeAll();
  }

  UpdateQueue<T> queue_;
  MailboxWake wake_;
};

}  // namespace qv::app
