// The route watch of a session: one thread that traces the route to the outer host and
// probes its hops at a low rate (RouteWatchState says what and when), fed with the outer
// worker's probes so that every outer outage is placed on the route.
//
// Threads: the watch's own thread sends every probe and delivers most events; NoteOuterProbe
// (the outer worker's thread) and Stop (the front end's) deliver the events they cause. The
// listener's calls never overlap. A stop ends a probe's wait at once.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "net/probe_hop.h"
#include "net/resolve_host.h"
#include "net/route_watch_state.h"
#include "platform/stop_signal.h"

namespace qv {

class RouteWatchListener {
 public:
  virtual ~RouteWatchListener() = default;
  virtual void OnRouteEvent(const RouteEvent& event) = 0;
};

struct RouteWatchServices {
  HopProber prober = SystemHopProber();
  HostResolver resolve = SystemResolver();
};

inline constexpr int64_t kUnresolvedRetryMs = 30 * 1000;
inline constexpr int32_t kWatchDataSize = 32;

class RouteWatch {
 public:
  explicit RouteWatch(RouteWatchListener& listener, RouteWatchServices services = {});
  ~RouteWatch();  // stops
  RouteWatch(const RouteWatch&) = delete;
  RouteWatch& operator=(const RouteWatch&) = delete;

  // Resolves `host` (retrying while it does not resolve) and watches its route.
  void Start(std::string host);
  // An outer probe has ended now after `latencyMs` (-1: lost after `waitMs`).
  void NoteOuterProbe(int32_t latencyMs, uint32_t waitMs);
  // Ends the thread; an outer outage still open is placed.
  void Stop();

  RouteFigures Figures() const;
  uint64_t probesSent() const { return probesSent_.load(); }
  int64_t runningMs() const;  // from Start to Stop (or now)
  bool running() const { return thread_.joinable(); }

 private:
  void Run(std::string host);
  std::optional<Ipv4Address> Resolve(const std::string& host);
  bool WaitUntil(int64_t wakeMs);  // false on a stop
  void SendOne(const WatchProbe& probe, uint32_t destination);
  void Deliver();

  RouteWatchListener& listener_;
  RouteWatchServices services_;
  mutable std::mutex mutex_;  // guards state_, nudged_
  std::condition_variable wake_;
  std::optional<RouteWatchState> state_;
  bool nudged_ = false;
  std::mutex deliverMutex_;  // one listener call at a time, in the order taken
  StopSignal stop_;
  std::atomic<uint64_t> probesSent_{0};
  int64_t startMs_ = 0;
  std::atomic<int64_t> stopMs_{0};  // 0 while running
  std::string data_;
  std::jthread thread_;  // last: joined before the members it uses go
};

// Milliseconds of the monotonic clock the watch runs on.
int64_t WatchClockMs();

}  // namespace qv
