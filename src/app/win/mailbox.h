// The one way a worker hands something to a window's thread. Post from any thread: the item
// goes into a locked queue and, when the queue was empty, one message wakes the mailbox's
// message-only window on the owner's thread, which calls the owner back to drain the whole
// queue in one batch. A wake-up that cannot be posted (the thread's message queue is full) has
// one way back: the wake window's retry tick delivers it, so the last item never waits for a
// Post that may not come, and nothing else needs to drain "just in case".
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
// (the queue was empty), so a burst costs one wake-up rather than one per item; a wake-up that
// was asked for is the waker's to deliver, however long that takes.
template <typename T>
class UpdateQueue {
 public:
  enum class PushResult { Refused, Queued, WakeConsumer };

  PushResult Push(T item) {
    return Push(std::move(item), [] {});
  }

  // `wake` runs under the queue's lock when the consumer must be woken. Close takes the same
  // lock, so no wake-up follows a Close.
  template <typename Wake>
  PushResult Push(T item, Wake&& wake) {
    std::lock_guard lock(mutex_);
    if (closed_) return PushResult::Refused;
    const bool needed = items_.empty();
    items_.push_back(std::move(item));
    if (!needed) return PushResult::Queued;
    wake();
    return PushResult::WakeConsumer;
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
  bool closed_ = false;
};

// The mailbox's message-only window on the owner's thread: the wake message and the retry
// tick end there and become calls of `onWake`.
class MailboxWake {
 public:
  // How a wake-up is posted: PostMessageW, or for a test one that refuses as a full message
  // queue does.
  using Poster = BOOL(WINAPI*)(HWND, UINT, WPARAM, LPARAM);

  MailboxWake() = default;
  ~MailboxWake() { Destroy(false); }
  MailboxWake(const MailboxWake&) = delete;
  MailboxWake& operator=(const MailboxWake&) = delete;

  bool Create(std::function<void()> onWake, Poster poster = PostMessageW);
  // Any thread. A wake-up that cannot be posted is remembered; the retry tick delivers it.
  void Post();
  // On the owner's thread: `lastWake` calls the owner once more before the window goes.
  void Destroy(bool lastWake);
  HWND window() const { return window_.load(); }

 private:
  template <typename>
  friend LRESULT CALLBACK OwnedWindowProc(HWND, UINT, WPARAM, LPARAM);
  LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam);

  std::atomic<HWND> window_{nullptr};
  std::function<void()> onWake_;
  Poster poster_ = PostMessageW;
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
  bool Create(std::function<void()> onWake, MailboxWake::Poster poster = PostMessageW) {
    return wake_.Create(std::move(onWake), poster);
  }

  // From any thread. False only when refused (closed); a wake-up that could not be posted is
  // delivered by the retry tick, and the item waits in order for that drain.
  bool Post(T item) {
    using Result = typename UpdateQueue<T>::PushResult;
    return queue_.Push(std::move(item), [this] { wake_.Post(); }) != Result::Refused;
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
