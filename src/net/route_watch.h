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
#include <functional>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "net/probe_hop.h"
#include "net/probe_hop6.h"
#include "net/resolve_host.h"
#include "net/route_watch_state.h"
#include "platform/stop_signal.h"

namespace qv {

class RouteWatchListener {
 public:
  virtual ~RouteWatchListener() = default;
  virtual void OnRouteEvent(const RouteEvent& event) = 0;
  // The watch cannot probe the route at all and has ended (GBK text); said once.
  virtual void OnRouteUnavailable(std::string_view /*text*/) {}
};

// What the watch says when the outer host is an IPv6 address and this system sends no
// ICMPv6 echo requests.
inline constexpr std::string_view kRouteWatchNoIpv6Text =
    "路由监视: 此系统上IPv6不可用，无法探测到外网主机的各跳。";

struct RouteWatchServices {
  HopProber prober = SystemHopProber();
  HostResolver resolve = SystemResolver();
  // Set, it resolves the outer host in place of `resolve` and may give an IPv6 address,
  // whose hops are then probed over hop limits with `prober6`. Unset, the watch is IPv4 only.
  AddressResolver resolveAddress;
  Hop6Prober prober6 = SystemHop6Prober();
  // Why this system cannot send ICMPv6 echo requests (empty: it can); asked once, before
  // the first probe to an IPv6 outer host.
  std::function<std::string()> ipv6Problem = Icmp6UnavailableReason;
};

// The system's services with names resolved in `family`, as the session's probes resolve
// them.
RouteWatchServices SystemWatchServices(FamilyChoice family);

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
  std::optional<IpAddress> Resolve(const std::string& host);
  bool WaitUntil(int64_t wakeMs);  // false on a stop
  // False when nothing can be sent to `destination` on this system: the watch ends.
  bool SendOne(const WatchProbe& probe, const IpAddress& destination);
  EchoOutcome Echo4(const WatchProbe& probe, uint32_t destination, WatchAnswer& answer);
  EchoOutcome Echo6(const WatchProbe& probe, const IpAddress& destination, WatchAnswer& answer);
  void SayUnavailable(std::string_view text);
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
