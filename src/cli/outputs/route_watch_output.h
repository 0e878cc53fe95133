// The route watch of a terminal session: fed by the outer worker's probes, it writes the
// route log file in the outer target's log folder, queues JSON events, and keeps the
// placements for the final report and the route's figures for the live view.
#pragma once

#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "cli/probe_feed.h"
#include "net/route_log_file.h"
#include "net/route_watch.h"

namespace qv::cli {

class RouteWatchOutput : public ProbeListener, public RouteWatchListener {
 public:
  // `jsonLine` (may be empty) takes one JSON event line; from any thread.
  explicit RouteWatchOutput(std::function<void(std::string)> jsonLine = {},
                            RouteWatchServices services = {});
  ~RouteWatchOutput() override;

  // `logDirectory`: the session's (empty: no file). False when the file could not be made.
  bool Start(const std::string& outerHost, const std::string& logDirectory);
  void Stop();  // places an outage still open, then closes the file

  void OnProbe(const ProbeUpdate& update) override;
  void OnRouteEvent(const RouteEvent& event) override;
  void OnRouteUnavailable(std::string_view text) override;

  RouteFigures Figures() const { return watch_.Figures(); }
  // Why the watch could not probe the route at all (GBK); empty while it can.
  std::string unavailable() const;
  // The final report's lines (GBK, no line ends): each outage's placement ("哪一跳: 外网中断
  // <start> 约<N>秒  <placement>"), why the watch could not probe (when it could not), and
  // the watch's probe count and rate.
  std::vector<std::string> ReportLines() const;
  bool logFailed() const;

 private:
  std::function<void(std::string)> jsonLine_;
  mutable std::mutex mutex_;  // guards the members below
  RouteLogFile log_;
  std::vector<std::string> placements_;
  std::string unavailable_;
  RouteWatch watch_;  // last: stopped before the members its events use go
};

// The final report's lines of the watch, after the diagnosis block (GBK, CR LF).
std::string RouteReportText(const RouteWatchOutput& route);

// The route's metric families (Prometheus text, UTF-8): the current route's number, and per
// hop (at most kMetricsHops, so the series stay bounded) its loss share and average round
// trip since the route was found.
inline constexpr size_t kMetricsHops = 30;
std::string RouteMetricsText(const RouteFigures& route);

// The live view's hop table (GBK, lines ending in CR LF): hop, address, loss, average, last.
// The address column is as wide as the longest address needs (an IPv6 one is never cut).
// With `unavailable` set and no route, that text instead.
std::string RouteTableText(const RouteFigures& route, std::string_view unavailable = {});

}  // namespace qv::cli
