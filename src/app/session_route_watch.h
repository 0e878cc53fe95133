// The route watch beside a logged session of the main window, as the terminal edition runs
// it: RouteWatch's own thread traces and probes the route to the outer host, the outer
// worker's probes tell it when an outage begins and ends, and its events become the lines of
// the route file in the outer target's log folder (RouteLogFile, the terminal's writer).
//
// Threads: NoteProbe runs on the probe workers, Stop on the main window's, the events on
// whichever thread caused them (RouteWatch never overlaps them). Nothing here touches a
// window: each placed outage's line and a failed write are handed to the callbacks, which
// post them to the main window's thread.
#pragma once

#include <functional>
#include <mutex>
#include <string>
#include <string_view>

#include "core/session_view.h"
#include "net/route_log_file.h"
#include "net/route_watch.h"

namespace qv::app {

struct RouteWatchCallbacks {
  // "外网中断 <start> 约<N>秒  <placement>", or why the route cannot be watched (GBK).
  std::function<void(std::string)> placed;
  std::function<void()> logFailed;          // the route file lost a line (once per watch)
};

class SessionRouteWatch final : public RouteWatchListener {
 public:
  explicit SessionRouteWatch(RouteWatchCallbacks callbacks, RouteWatchServices services = {});
  ~SessionRouteWatch() override;  // stops
  SessionRouteWatch(const SessionRouteWatch&) = delete;
  SessionRouteWatch& operator=(const SessionRouteWatch&) = delete;

  // Makes the route file in the session's `logDirectory` and starts the watch's thread.
  void Start(const std::string& outerHost, const std::string& logDirectory);
  // Every probe of the session (the gateway's are passed over).
  void NoteProbe(const ProbeUpdate& update);
  // Joins the thread (a probe's wait ends at once), places an outage still open and closes
  // the file. Called once the workers have ended and before the session's files close.
  void Stop();

  void OnRouteEvent(const RouteEvent& event) override;
  // Logged, and handed on as a placement would be: the graph window says why no hop is named.
  void OnRouteUnavailable(std::string_view text) override;

 private:
  void NoteFailure();

  RouteWatchCallbacks callbacks_;
  std::mutex mutex_;  // guards log_ and failureTold_
  RouteLogFile log_;
  bool failureTold_ = false;
  RouteWatch watch_;  // last: stopped before the members its events use go
};

}  // namespace qv::app
