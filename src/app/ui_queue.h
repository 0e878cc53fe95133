// Hands the probe workers' updates to the GUI thread. Post from any thread: the update goes
// into a locked queue and, when the queue was empty, one message wakes the GUI thread's
// message-only window, which drains the whole queue. Destroy drains what is left and then
// refuses every later Post.
#pragma once

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <functional>

#include "app/update_queue.h"
#include "core/session_view.h"

namespace qv::app {

class UiQueue {
 public:
  UiQueue() = default;
  ~UiQueue();
  UiQueue(const UiQueue&) = delete;
  UiQueue& operator=(const UiQueue&) = delete;

  // On the GUI thread. `onWake` runs there whenever posted updates wait.
  bool Create(std::function<void()> onWake);
  // From any thread. False when refused (destroyed) or when no wake-up could be posted (the
  // update still waits for the next Drain).
  bool Post(ProbeUpdate update);
  // On the GUI thread: applies every queued update in order, dropping those of another
  // session than `generation`. Returns how many were applied.
  size_t Drain(uint64_t generation, const std::function<void(ProbeUpdate&)>& apply);
  void Destroy();

  HWND window() const { return window_.load(); }

 private:
  static LRESULT CALLBACK Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

  UpdateQueue<ProbeUpdate> queue_;
  std::atomic<HWND> window_{nullptr};
  std::function<void()> onWake_;
};

}  // namespace qv::app
