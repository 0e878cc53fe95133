#include "app/ui_queue.h"

#include "app/control_ids.h"

namespace qv::app {
namespace {
constexpr UINT kMsgDrain = WM_APP + 10;
}  // namespace

UiQueue::~UiQueue() { Destroy(); }

bool UiQueue::Create(std::function<void()> onWake) {
  HINSTANCE instance = GetModuleHandleW(nullptr);
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof(wc);
  wc.lpfnWndProc = Proc;
  wc.hInstance = instance;
  wc.lpszClassName = kUiQueueWindowClass;
  RegisterClassExW(&wc);  // a second queue finds the class already registered
  onWake_ = std::move(onWake);
  window_ = CreateWindowExW(0, kUiQueueWindowClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                            instance, this);
  return window_ != nullptr;
}

bool UiQueue::Post(ProbeUpdate update) {
  auto result = queue_.Push(std::move(update));
  if (result == UpdateQueue<ProbeUpdate>::PushResult::Refused) return false;
  if (result == UpdateQueue<ProbeUpdate>::PushResult::Queued) return true;
  // The window's owner thread may be gone only after Destroy, which closed the queue first.
  HWND window = window_.load();
  if (window && PostMessageW(window, kMsgDrain, 0, 0)) return true;
  // The thread's message queue is full (Windows caps it): the next Post tries again, and
  // the GUI thread's own timer drains meanwhile.
  queue_.WakeFailed();
  return false;
}

size_t UiQueue::Drain(uint64_t generation, const std::function<void(ProbeUpdate&)>& apply) {
  size_t applied = 0;
  for (;;) {
    auto batch = queue_.TakeAll();
    if (batch.empty()) return applied;
    for (ProbeUpdate& update : batch) {
      if (update.generation != generation) continue;
      apply(update);
      ++applied;
    }
  }
}

void UiQueue::Destroy() {
  queue_.Close();
  if (HWND window = window_.exchange(nullptr)) {
    if (onWake_) onWake_();
    SetWindowLongPtrW(window, GWLP_USERDATA, 0);
    DestroyWindow(window);
  }
  queue_.TakeAll();
}

LRESULT CALLBACK UiQueue::Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  auto* self = reinterpret_cast<UiQueue*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (message == kMsgDrain && self && self->onWake_) {
    self->onWake_();
    return 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace qv::app
