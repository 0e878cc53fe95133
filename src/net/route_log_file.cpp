/*
 * Writes route-watch events and notes as stamped lines to one log file in a folder, rewriting the
 * file on each Open, and records in failed_ whether any line did not take.
 */
#include "net/route_log_file.h"

#include "net/route_log_text.h"
#include "net/route_watch.h"
#include "platform/clock.h"
#include "platform/time_format.h"
#include "util/conversions.h"

namespace qv {
namespace {

constexpr double kMsPerDay = 86400000.0;

}  // namespace

bool RouteLogFile::Open(const std::string& folder) {
  file_ = OpenRewrite(JoinPath(folder, kRouteLogFileName));
  // Only the title's result sets failed_ here; later writes can set it but never clear it.
  failed_ = !AppendLine(file_, kRouteLogTitle);
  return !failed_;
}

void RouteLogFile::Write(const RouteEvent& event) {
  const std::string start =
      event.kind == RouteEventKind::Placed ? WatchStamp(event.outage.startMs) : std::string();
  for (const std::string& line : RouteEventLines(event, WatchStamp(event.atMs), start)) {
    if (file_ && !AppendLine(file_, line)) failed_ = true;
  }
}

void RouteLogFile::WriteNote(std::string_view text) {
  if (file_ && !AppendLine(file_, WatchStamp(WatchClockMs()) + "    " + std::string(text))) {
    failed_ = true;
  }
}

std::string WatchStamp(int64_t atMs) {
  // Watch-clock milliseconds become wall time by subtracting their age in days, so an event
  // 43200000 ms old is stamped half a day before now.
  return FormatTime(CurrentTime() - double(WatchClockMs() - atMs) / kMsPerDay);
}

std::string OutagePlacementLine(const OutagePlacement& outage) {
  // The duration rounds to the nearest second: 2499 ms shows 2 and 2500 ms shows 3.
  return "外网中断 " + WatchStamp(outage.startMs) + " 约" +
         IntText(int32_t((outage.endMs - outage.startMs + 500) / 1000)) + "秒  " +
         PlacementText(outage);
}

}  // namespace qv
