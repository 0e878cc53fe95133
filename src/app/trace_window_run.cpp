// The route trace window's trace: the start on the window's thread, the worker, the events the
// worker hands over, and the stop when the window is destroyed.
#include "app/trace_window.h"
#include "app/win/pumped_wait.h"
#include "app/win/win_text.h"
#include "app/window_contract.h"
#include "platform/cancellable_lookup.h"

namespace qv::app {
namespace {
constexpr int32_t kLookUpSliceMs = 100;
}  // namespace

// The window's list as the worker sees it: every call is queued for the window's thread, in
// order, and refused once the window is destroyed.
class TraceWindow::WindowList final : public TraceList {
 public:
  explicit WindowList(TraceWindow& window) : window_(window) {}
  void Clear() override { window_.Post({TraceEvent::Kind::Clear, {}, {}}); }
  bool Exists() override { return window_.alive_.load(); }
  void AppendLine(const std::string& line) override {
    window_.Post({TraceEvent::Kind::Line, line, {}});
  }

 private:
  TraceWindow& window_;
};

void TraceWindow::StartTrace() {
  SetRunning(true);
  hops_.clear();
  PumpPendingMessages();  // the disabled state shows before the lookup
  if (!window_) return;
  const std::string host = ControlText(Item(kIdTraceEditHost));
  // Looked up once, here: a host that does not resolve is never probed, its message shows
  // once, and the window goes back to idle with an empty list and no notice.
  const std::string address = ResolveHost(
      host,
      [this](std::string_view text) {
        if (window_ && services_.trace.showMessage) services_.trace.showMessage(text);
      },
      [this](std::string_view name, const WakeEvent*) { return LookUpWhilePumping(name); });
  if (!window_) return;  // closed during the lookup or while its message was shown
  SetControlText(Item(kIdTraceEditIp), address);
  if (address.empty()) {
    ListClear(Item(kIdTraceList));
    SetRunning(false);
    return;
  }
  ReadDataSize();
  StopWorker();  // the last trace has ended; its thread is leaving or gone
  stop_ = std::make_unique<StopSignal>();
  // The worker traces the address just found, so its own lookup needs no name service.
  worker_ = std::thread([this, address] { RunWorker(address); });
}

// The lookup runs on a thread of its own while this thread goes on dispatching messages, so a
// slow name service freezes neither this window nor the main one. A window closed meanwhile
// leaves the lookup behind, and its answer is dropped.
std::optional<Ipv4Address> TraceWindow::LookUpWhilePumping(std::string_view host) {
  return LookUpOnItsOwnThread([resolve = services_.trace.resolve,
                               name = std::string(host)] { return resolve(name, nullptr); },
                              [this](const WakeEvent& done) {
                                const HANDLE doneHandle = reinterpret_cast<HANDLE>(done.native());
                                // In slices: a WM_QUIT met while pumping makes PumpedWait stop
                                // dispatching.
                                while (window_ && !done.IsSet())
                                  PumpedWait(kLookUpSliceMs, 0, doneHandle);
                                return window_ != nullptr;
                              });
}

void TraceWindow::RunWorker(std::string host) {
  WindowList list(*this);
  TraceResult result = TraceRoute(host, dataSize_, hops_, list, *stop_, services_.trace);
  Post({TraceEvent::Kind::Ended, {}, std::move(result)});
}

void TraceWindow::Post(TraceEvent event) { events_->Post(std::move(event)); }

void TraceWindow::DrainEvents() {
  if (!events_) return;
  for (TraceEvent& event : events_->TakeAll()) {
    switch (event.kind) {
      case TraceEvent::Kind::Clear:
        ListClear(Item(kIdTraceList));
        break;
      case TraceEvent::Kind::Line:
        ListAddItem(Item(kIdTraceList), event.line);
        break;
      case TraceEvent::Kind::Ended:
        EndTrace(event.result);  // the worker's last event
        return;
    }
  }
}

void TraceWindow::EndTrace(const TraceResult& result) {
  if (result.end == TraceEnd::Stopped) return;  // only a destroyed window stops a trace
  SetRunning(false);
  // The notice comes last: the window may be closed while it is shown.
  if (result.end == TraceEnd::Failed) {
    Notice(result.errorText);
  } else if (result.end == TraceEnd::Finished) {
    EnableWindow(Item(kIdTraceBtnCopy), TRUE);
    Notice("追踪完成！");
  }
}

void TraceWindow::SetRunning(bool running) {
  EnableWindow(Item(kIdTraceBtnStart), !running);
  EnableWindow(Item(kIdTraceEditSize), !running);
  EnableWindow(Item(kIdTraceSizeArrows), !running);
}

// Ends the running trace at once (its pending probe included) and waits for its thread.
void TraceWindow::StopWorker() {
  if (stop_) stop_->Request();
  if (worker_.joinable()) worker_.join();
}

// Nothing of the window is touched after this: the mailbox refuses the worker's events and
// the list reports that it is gone before the worker is stopped and joined.
void TraceWindow::OnDestroy() {
  alive_ = false;
  if (events_) events_->Close();
  StopWorker();
}

}  // namespace qv::app
