// The route trace window ("Tracert"): a host, its resolved address, the data size with its
// arrows, the hop list and the copy button. A trace runs TraceRoute on a worker thread; the
// worker never touches the window itself: its list calls and its end travel through a mailbox
// that this window's thread drains, and that refuses everything once the window is destroyed.
// Destroying the window stops the trace (the pending probe ends at once) and joins the worker,
// so no line, control change or notice can follow a close.
#pragma once

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "app/win/mailbox.h"
#include "net/trace_route.h"
#include "platform/stop_signal.h"

namespace qv::app {

struct TraceWindowServices {
  TraceServices trace;  // prober, resolver, and the lookup's message box ("信息：")
  std::function<void(std::string_view text)> notice;  // the window's notices (OK only)
  std::string settingsPath;                           // ini.ini with the key `tracert`
};

// The copied list: the lines first to last, CR LF between two lines and none after the last.
std::string JoinTraceLines(const std::vector<std::string>& lines);

// The system's prober and resolver, message boxes without owner, ini.ini beside the program.
TraceWindowServices SystemTraceWindowServices();

// What the worker hands to the window's thread, in order.
struct TraceEvent {
  enum class Kind { Clear, Line, Ended };
  Kind kind = Kind::Line;
  std::string line;    // Line: GBK hop line
  TraceResult result;  // Ended
};

class TraceWindow {
 public:
  explicit TraceWindow(TraceWindowServices services);
  ~TraceWindow();
  TraceWindow(const TraceWindow&) = delete;
  TraceWindow& operator=(const TraceWindow&) = delete;

  // The main window's btn_tracert: shows the window (reusing an open one) and, unless a trace
  // runs, traces `outerAddress`.
  void Open(HWND owner, std::string_view outerAddress);
  // Destroys the window if it is open; a running trace ends first.
  void Close();
  HWND hwnd() const { return window_; }

 private:
  template <typename>
  friend LRESULT CALLBACK OwnedWindowProc(HWND, UINT, WPARAM, LPARAM);
  LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam);

  // Creation, layout and the controls' events (trace_window.cpp).
  bool Create(HWND owner);
  void OnCreate();
  void CreateControls();
  void ShowExisting();
  void OnCommand(int id, int code);
  void OnSized();
  void CopyTrace();
  void ReadDataSize();

  // The trace (trace_window_run.cpp).
  void StartTrace();
  std::optional<Ipv4Address> LookUpWhilePumping(std::string_view host);
  void RunWorker(std::string host);
  void Post(TraceEvent event);
  void DrainEvents();
  void EndTrace(const TraceResult& result);
  void SetRunning(bool running);
  void StopWorker();
  void OnDestroy();

  HWND Item(int id) const { return GetDlgItem(window_, id); }
  void Notice(std::string_view text) const;

  class WindowList;

  TraceWindowServices services_;
  HWND window_ = nullptr;
  HFONT font_ = nullptr;
  HFONT listFont_ = nullptr;  // fixed pitch, for the hop list's columns
  bool creating_ = false;   // the creation's own size events leave the list as laid out
  bool storeSize_ = false;  // the data size box's changes go to the key `tracert`
  // TraceWindowState: alive for the whole run, whether the window is open or not.
  int32_t dataSize_ = 32;
  HopTable hops_;  // written by the running worker only
  std::thread worker_;
  std::unique_ptr<StopSignal> stop_;  // one per trace
  // One mailbox per window: closed when the window is destroyed.
  std::unique_ptr<Mailbox<TraceEvent>> events_;
  std::atomic<bool> alive_{false};
};

}  // namespace qv::app
