/*
 * Turns the route watch's events into a route log file, JSON event lines and final report lines,
 * and formats the watch's figures as Prometheus text and as the live view's hop table.
 * RouteWatchOutput owns the RouteWatch: OnProbe passes the outer target's probes to it, and the
 * watch calls back OnRouteEvent and OnRouteUnavailable. The mutex guards the log, the placements
 * and the unavailable text, which those callbacks write and the report and view readers read.
 * Start opens the log before the watch starts, and Stop stops the watch before closing the log.
 */
#include "cli/outputs/route_watch_output.h"

#include <algorithm>
#include <cstdio>

#include "core/json_text.h"
#include "core/probe_target.h"
#include "net/route_log_file.h"
#include "net/route_log_text.h"
#include "util/conversions.h"

namespace qv::cli {
namespace {

constexpr uint32_t kOuterProbeWaitMs = 5000;  // the probe worker's wait for each reply

// Adds a comma before every hop but the first, since the text is longer than "[" only after one
// hop is in: two hops give "[{...},{...}]", and no hops give "[]".
std::string HopsJson(const RouteFigures& route) {
  std::string json = "[";
  for (const RouteHopFigures& hop : route.hops) {
    if (json.size() > 1) json += ",";
    json += JsonObject()
                .Int("hop", hop.position)
                .Text("address", hop.address)
                .Bool("destination", hop.destination)
                .Close();
  }
  return json + "]";
}

std::string EventJson(const RouteEvent& event) {
  JsonObject line;
  // The duration is end minus start, so an outage from 1000 ms to 4500 ms is written as 3500.
  if (event.kind == RouteEventKind::Placed) {
    const OutagePlacement& o = event.outage;
    line.Text("event", "outage_placement")
        .Text("start", WatchStamp(o.startMs))
        .Int("duration_ms", o.endMs - o.startMs)
        .Int("lost_probes", o.lostProbes)
        .Bool("open_at_end", o.openAtEnd)
        .Int("route", o.routeId);
    // A hop of 0 or less means the outage was placed at no hop; the keys are then written as JSON
    // null rather than left out, so every placement line has the same keys.
    if (o.placement.hop > 0) {
      line.Int("hop", o.placement.hop).Text("address", o.address);
    } else {
      line.Raw("hop", "null").Raw("address", "null");
    }
    return line.Text("zone", PlacementZoneName(o.placement.zone)).Close();
  }
  // Minute events never reach here because OnRouteEvent filters them out; every kind other than
  // RouteFound is written as route_change.
  line.Text("event", event.kind == RouteEventKind::RouteFound ? "route" : "route_change")
      .Text("time", WatchStamp(event.atMs))
      .Int("route", event.route.id);
  if (event.kind == RouteEventKind::RouteChanged) line.Int("previous_route", event.previousRouteId);
  return line.Raw("hops", HopsJson(event.route)).Close();
}

// Pads with spaces and never cuts: "ab" at width 4 becomes "ab  ", and longer text stays whole,
// which pushes later columns right.
std::string Padded(std::string text, size_t width) {
  if (text.size() < width) text += std::string(width - text.size(), ' ');
  return text;
}

}  // namespace

RouteWatchOutput::RouteWatchOutput(std::function<void(std::string)> jsonLine,
                                   RouteWatchServices services)
    : jsonLine_(std::move(jsonLine)), watch_(*this, std::move(services)) {}

RouteWatchOutput::~RouteWatchOutput() { Stop(); }

// The watch starts even when the log could not be opened, so the return value only reports the
// file. The log is opened under the lock before the watch starts, so its first events are written.
bool RouteWatchOutput::Start(const std::string& outerHost, const std::string& logDirectory) {
  bool opened = true;
  if (!logDirectory.empty()) {
    std::lock_guard guard(mutex_);
    opened = log_.Open(JoinPath(logDirectory, TargetFolderName(ProbeTarget::Outer)));
  }
  watch_.Start(outerHost);
  return opened;
}

void RouteWatchOutput::Stop() {
  // Read before Stop, so the summary line is written only for a watch that was running.
  const bool wasRunning = watch_.running();
  watch_.Stop();
  if (wasRunning && jsonLine_) {
    jsonLine_(JsonObject()
                  .Text("event", "route_watch")
                  .Int("probes", int64_t(watch_.probesSent()))
                  .Int("running_ms", watch_.runningMs())
                  .Close());
  }
  // The log is closed only after the watch has stopped, so the events Stop raises are still
  // written.
  std::lock_guard guard(mutex_);
  log_.Close();
}

void RouteWatchOutput::OnProbe(const ProbeUpdate& update) {
  if (update.target == ProbeTarget::Outer) {
    watch_.NoteOuterProbe(update.latencyMs, kOuterProbeWaitMs);
  }
}

// Minute events go to the log only, not to the JSON lines. The JSON callback runs outside the
// lock, so a slow consumer never holds the mutex.
void RouteWatchOutput::OnRouteEvent(const RouteEvent& event) {
  {
    std::lock_guard guard(mutex_);
    log_.Write(event);
    if (event.kind == RouteEventKind::Placed) placements_.push_back(OutagePlacementLine(event.outage));
  }
  if (jsonLine_ && event.kind != RouteEventKind::Minute) jsonLine_(EventJson(event));
}

void RouteWatchOutput::OnRouteUnavailable(std::string_view text) {
  {
    std::lock_guard guard(mutex_);
    // Each reason replaces the one before it.
    unavailable_ = std::string(text);
    log_.WriteNote(unavailable_);
  }
  if (jsonLine_) {
    jsonLine_(JsonObject().Text("event", "route_unavailable").Text("reason", text).Close());
  }
}

std::string RouteWatchOutput::unavailable() const {
  std::lock_guard guard(mutex_);
  return unavailable_;
}

std::vector<std::string> RouteWatchOutput::ReportLines() const {
  std::vector<std::string> lines;
  {
    std::lock_guard guard(mutex_);
    for (const std::string& placement : placements_) lines.push_back("哪一跳: " + placement);
    if (!unavailable_.empty()) lines.push_back(unavailable_);
  }
  // The watch's counters are read outside the lock, because they belong to the watch and not to
  // the guarded members.
  const int64_t ms = watch_.runningMs();
  const uint64_t sent = watch_.probesSent();
  char rate[64];
  // 600 probes over 120000 ms give "5.00"; with no running time the rate is 0 rather than a
  // division by zero.
  std::snprintf(rate, sizeof rate, "%.2f", ms > 0 ? sent * 1000.0 / double(ms) : 0.0);
  lines.push_back("路由监视: 发出 " + std::to_string(sent) + " 个探测，平均每秒 " + rate + " 个");
  return lines;
}

bool RouteWatchOutput::logFailed() const {
  std::lock_guard guard(mutex_);
  return log_.failed();
}

std::string RouteReportText(const RouteWatchOutput& route) {
  std::string text;
  for (const std::string& line : route.ReportLines()) text += line + "\r\n";
  return text;
}

// The route number is always written, with 0 before any route. Loss and round-trip samples are
// gathered in separate strings, so each family's samples follow its own HELP and TYPE lines.
std::string RouteMetricsText(const RouteFigures& route) {
  std::string text =
      "# HELP quorvane_route_number The route watch's current route (1 the first of the "
      "session, one more at each change; 0 none yet).\n"
      "# TYPE quorvane_route_number gauge\n"
      "quorvane_route_number{target=\"outer\"} " +
      std::to_string(route.id) + "\n";
  std::string loss =
      "# HELP quorvane_route_hop_loss_ratio Share of the route watch's probes of a hop that were "
      "lost, since the current route was found.\n"
      "# TYPE quorvane_route_hop_loss_ratio gauge\n";
  std::string rtt =
      "# HELP quorvane_route_hop_rtt_average_seconds Average round trip of a hop's answered "
      "route watch probes, since the current route was found.\n"
      "# TYPE quorvane_route_hop_rtt_average_seconds gauge\n";
  for (const RouteHopFigures& hop : route.hops) {
    // Hops past kMetricsHops and hops with no probes sent are skipped; 3 lost of 40 gives 0.0750.
    // A negative average leaves the hop out of the round-trip family only.
    if (size_t(hop.position) > kMetricsHops || hop.sent == 0) continue;
    const std::string labels =
        "{target=\"outer\",hop=\"" + std::to_string(hop.position) + "\"} ";
    char value[32];
    std::snprintf(value, sizeof value, "%.4f", double(hop.lost) / hop.sent);
    loss += "quorvane_route_hop_loss_ratio" + labels + value + "\n";
    if (hop.averageMs >= 0) {
      // Milliseconds to seconds: 25 ms is written as 0.025.
      std::snprintf(value, sizeof value, "%.3f", hop.averageMs / 1000.0);
      rtt += "quorvane_route_hop_rtt_average_seconds" + labels + value + "\n";
    }
  }
  return text + loss + rtt;
}

std::string RouteTableText(const RouteFigures& route, std::string_view unavailable) {
  // Before any route exists, the unavailable text is shown if there is one; otherwise the tracking
  // line is shown.
  if (route.id == 0 && !unavailable.empty()) return std::string(unavailable) + "\r\n";
  if (route.id == 0) return "路由: 正在跟踪…\r\n";
  // 17 holds every dotted address with two spaces after it; a longer one widens the column.
  size_t width = 17;
  // A 39-character address widens the column to 41.
  for (const RouteHopFigures& hop : route.hops) width = std::max(width, hop.address.size() + 2);
  std::string text = "路由" + IntText(route.id) + ":  " + Padded("跳", 4) + Padded("地址", width) +
                     Padded("丢包", 8) + Padded("平均", 8) + "最后\r\n";
  for (const RouteHopFigures& hop : route.hops) {
    // 3 lost of 40 shows as 7.5%.
    const std::string loss =
        hop.sent == 0 ? "-" : FixedText(100.0 * hop.lost / hop.sent, 1) + "%";
    const std::string average = hop.averageMs < 0 ? "-" : IntText(hop.averageMs) + "ms";
    // A last value of -1 shows the timeout text; any other negative shows "-".
    const std::string last = hop.lastMs == -1   ? "超时"
                             : hop.lastMs < 0 ? "-"
                                              : IntText(hop.lastMs) + "ms";
    text += "        " + Padded(IntText(hop.position), 4) +
            Padded(hop.address, width) + Padded(loss, 8) +
            Padded(average, 8) + last + "\r\n";
  }
  return text;
}

}  // namespace qv::cli
