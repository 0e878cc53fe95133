/*
 * Keeps the watch's schedule, routes and figures for RouteWatch, which calls it under its lock.
 * Next says which probe to send or when to wake, Done takes the answer, NoteOuterProbe follows the
 * outer worker's outages, and Finish closes up at a stop. A trace walks TTLs up from 1, and
 * TakeTrace merges it into the current route or switches to a matching kept route or a new one.
 * Between traces the current route's hops are probed in turn, destination last. Quiet counts and
 * kept samples let Place judge each hop. Events wait in events_ until TakeEvents.
 */
#include "net/route_watch_state.h"

#include <algorithm>

namespace qv {

RouteWatchState::RouteWatchState(std::string destination, int64_t startMs)
    : destination_(std::move(destination)),
      nextSendMs_(startMs),
      nextRetraceMs_(startMs),
      nextMinuteMs_(startMs + kMinuteMs) {}

RouteWatchState::Route* RouteWatchState::Current() {
  return current_ < 0 ? nullptr : &routes_[size_t(current_)];
}
const RouteWatchState::Route* RouteWatchState::Current() const {
  return current_ < 0 ? nullptr : &routes_[size_t(current_)];
}

std::optional<WatchProbe> RouteWatchState::Next(int64_t nowMs, int64_t& wakeMs) {
  // Missed minutes share one event, and the next boundary jumps past now. With a 60 s minute, a
  // boundary at 60 s and now at 150 s, the next boundary becomes 180 s.
  if (nowMs >= nextMinuteMs_) {
    EmitMinute(nowMs);
    while (nextMinuteMs_ <= nowMs) nextMinuteMs_ += kMinuteMs;
  }
  // A due retrace is only flagged here and starts at the next send slot.
  if (!tracing_ && nowMs >= nextRetraceMs_) traceWanted_ = true;
  if (nowMs < nextSendMs_) {
    // The wake is the next send or the next minute boundary, whichever comes first.
    wakeMs = std::min(nextSendMs_, nextMinuteMs_);
    return std::nullopt;
  }
  // A trace never starts while another runs. Its TTL and silent run start afresh, and the next
  // periodic retrace counts from this start.
  if (!tracing_ && traceWanted_) {
    tracing_ = true;
    traceWanted_ = false;
    traceTtl_ = 1;
    traceSilentRun_ = 0;
    traceAddresses_.clear();
    nextRetraceMs_ = nowMs + kRetraceIntervalMs;
  }
  if (tracing_) return WatchProbe{traceTtl_, true, 0};
  const Route* route = Current();
  // With no route yet there is nothing to probe until the retrace or the minute.
  if (route == nullptr) {
    wakeMs = std::min(nextRetraceMs_, nextMinuteMs_);
    return std::nullopt;
  }
  // The modulo keeps the round inside the route after a merge or switch has shortened it.
  roundPosition_ %= route->hops.size();
  const size_t position = roundPosition_++;
  const bool destination = position + 1 == route->hops.size();
  // The destination gets kWatchDestinationTtl, not its hop count; position, not the TTL, tells
  // HopSample which hop was probed.
  return WatchProbe{destination ? kWatchDestinationTtl : uint8_t(position + 1), false, position};
}

void RouteWatchState::Done(const WatchProbe& probe, int64_t sendMs, int64_t nowMs,
                           const WatchAnswer& answer) {
  if (probe.trace) {
    TraceSample(probe, sendMs, answer);
    traceAddresses_.push_back(answer.answered ? answer.from : std::string());
    traceSilentRun_ = answer.answered ? 0 : traceSilentRun_ + 1;
    // The trace ends at the destination, after kTraceSilentEnd silent TTLs in a row, or at
    // kWatchMaxTtl.
    if (answer.fromDestination || traceSilentRun_ >= kTraceSilentEnd ||
        traceTtl_ >= kWatchMaxTtl) {
      FinishTrace(nowMs);
    } else {
      ++traceTtl_;
    }
    // Trace probes follow one another at least kWatchSpacingMs apart by send time, and are never
    // scheduled in the past.
    nextSendMs_ = std::max(sendMs + kWatchSpacingMs, nowMs);
    return;
  }
  HopSample(probe, sendMs, nowMs, answer);
  const Route* route = Current();
  // One round over all hops is spread over one interval, which is shorter while an outage is open.
  // An interval of 30000 ms over 10 hops gives 3000 ms between sends, never less than
  // kWatchSpacingMs.
  const int64_t interval = outageOpen_ ? kOutageHopIntervalMs : kHopIntervalMs;
  const int64_t hops = route != nullptr ? int64_t(route->hops.size()) : 1;
  nextSendMs_ = std::max(sendMs + std::max(kWatchSpacingMs, interval / hops), nowMs);
}

// A trace's probe also serves as a probe of the current route's hop at its TTL, where it
// agrees with the route, so the seconds of a trace are not lost to the figures.
void RouteWatchState::TraceSample(const WatchProbe& probe, int64_t sendMs,
                                  const WatchAnswer& answer) {
  Route* route = Current();
  if (route == nullptr) return;
  // TTL t lines up with hop index t - 1; last is the destination's index.
  const size_t position = size_t(probe.ttl) - 1;
  const size_t last = route->hops.size() - 1;
  if (answer.fromDestination || (route->destinationReached && position == last)) {
    if (route->destinationReached && position != last) return;  // a shorter route
    // The destination's sample counts as lost unless the destination itself answered.
    AddSample(route->hops[last], sendMs, answer.fromDestination ? answer.roundTripMs : -1);
    return;
  }
  // TTLs at or past the destination's index, without a destination answer, are not part of this
  // route.
  if (position >= last) return;
  Hop& hop = route->hops[position];
  if (!answer.answered) {
    AddSample(hop, sendMs, -1);
  } else if (hop.address.empty() || hop.address == answer.from) {
    AddSample(hop, sendMs, answer.roundTripMs);
  }
}

void RouteWatchState::HopSample(const WatchProbe& probe, int64_t sendMs, int64_t nowMs,
                                const WatchAnswer& answer) {
  Route* route = Current();
  if (route == nullptr || probe.position >= route->hops.size()) return;  // route changed
  Hop& hop = route->hops[probe.position];
  if (probe.position + 1 == route->hops.size()) {
    // Only the destination's own answer counts here; a router replying at this TTL is a loss.
    AddSample(hop, sendMs, answer.fromDestination ? answer.roundTripMs : -1);
    return;
  }
  if (!answer.answered) {
    AddSample(hop, sendMs, -1);
    return;
  }
  // Another sender at this TTL, or the destination itself: the route has changed.
  if (answer.fromDestination || (!hop.address.empty() && hop.address != answer.from)) {
    // Goes through the demand gap, so repeated mismatches ask for at most one trace per
    // kTriggeredTraceGapMs.
    RequestTrace(nowMs, true);
  }
  if (hop.address.empty()) hop.address = answer.from;
  // The answer is counted for the hop even when it came from another sender.
  AddSample(hop, sendMs, answer.roundTripMs);
}

void RouteWatchState::RequestTrace(int64_t nowMs, bool onDemand) {
  if (onDemand) {
    // Periodic retraces are never limited; a demanded one within the gap of the last demanded one
    // is dropped.
    if (nowMs - lastDemandTraceMs_ < kTriggeredTraceGapMs) return;
    lastDemandTraceMs_ = nowMs;
  }
  traceWanted_ = true;
}

void RouteWatchState::AddSample(Hop& hop, int64_t sendMs, int32_t roundTripMs) {
  hop.samples.push_back({sendMs, roundTripMs});
  // Only the last kSamplesPerHop samples are kept, so Place and the outage take-back see no
  // further back.
  if (hop.samples.size() > kSamplesPerHop) hop.samples.pop_front();
  const bool lost = roundTripMs < 0;
  ++hop.sent;
  ++hop.minuteSent;
  hop.lost += lost;
  hop.minuteLost += lost;
  if (!lost) {
    hop.rttSum += roundTripMs;
    hop.minuteRttSum += roundTripMs;
  }
  // -1 marks a loss for LastText; EmitMinute resets the minute copy to -2.
  hop.lastMs = hop.minuteLastMs = lost ? -1 : roundTripMs;
  // Samples sent from kSurelyDownAfterLastLossMs before an open outage's start onward stay out of
  // the quiet counts, matching what NoteOuterProbe takes back.
  if (!outageOpen_ || sendMs < outageStartMs_ - kSurelyDownAfterLastLossMs) {
    ++hop.quietSent;
    hop.quietLost += lost;
  }
}

void RouteWatchState::FinishTrace(int64_t nowMs) {
  tracing_ = false;
  std::vector<std::string> addresses = std::move(traceAddresses_);
  traceAddresses_.clear();
  // Reached only when the last answer came from the destination's own text. It then leaves the
  // list, which holds routers alone. Otherwise trailing silent TTLs are dropped, while silent TTLs
  // in the middle stay as empty strings.
  const bool reached = !addresses.empty() && addresses.back() == destination_;
  if (reached) {
    addresses.pop_back();
  } else {
    while (!addresses.empty() && addresses.back().empty()) addresses.pop_back();
  }
  if (!reached && addresses.empty()) {
    // Nothing answered: try again soon rather than in five minutes.
    nextRetraceMs_ = std::min(nextRetraceMs_, nowMs + kTriggeredTraceGapMs);
    return;
  }
  TakeTrace(std::move(addresses), reached, nowMs);
}

RouteWatchState::Route RouteWatchState::MakeRoute(const std::vector<std::string>& addresses,
                                                  bool reached) {
  Route route;
  route.id = nextRouteId_++;
  // One hop per traced TTL plus the destination last, so a route is never empty; an unknown hop
  // keeps an empty address.
  route.hops.resize(addresses.size() + 1);
  for (size_t i = 0; i < addresses.size(); ++i) route.hops[i].address = addresses[i];
  route.hops.back().address = destination_;
  route.destinationReached = reached;
  return route;
}

// Whether a trace contradicts a route: another router at a TTL where both have one, the
// destination answering below the route's known distance (the route is shorter), or a
// router answering at or beyond it (longer). A destination that answers only further out,
// after silent TTLs, contradicts nothing: the probes at its distance may have been lost.
bool RouteWatchState::Conflicts(const Route& route, const std::vector<std::string>& addresses,
                                bool reached) const {
  // known counts the hops before the destination. A reached route A,B,dest against a trace that
  // met the destination at TTL 2 leaves addresses [A]; size 1 < 2, so it is shorter and conflicts.
  const size_t known = route.hops.size() - 1;
  for (size_t i = 0; i < std::min(known, addresses.size()); ++i) {
    const std::string& was = route.hops[i].address;
    if (!was.empty() && !addresses[i].empty() && was != addresses[i]) return true;
  }
  if (route.destinationReached) {
    if (reached && addresses.size() < known) return true;
    for (size_t i = known; i < addresses.size(); ++i) {
      if (!addresses[i].empty()) return true;
    }
    return false;
  }
  // A route not yet reached conflicts with a reached trace only when it knows a router at or
  // beyond the TTL where the trace met the destination.
  if (reached) {
    for (size_t i = addresses.size(); i < known; ++i) {
      if (!route.hops[i].address.empty()) return true;
    }
  }
  return false;
}

// A trace that agrees fills in the hops the route did not know yet.
void RouteWatchState::Merge(Route& route, const std::vector<std::string>& addresses,
                            bool reached) {
  size_t known = route.hops.size() - 1;
  // A route already reached keeps its length; one not yet reached takes the trace's length and
  // reach.
  if (!route.destinationReached) {
    if (reached && addresses.size() < known) {
      // Drops the hops between the trace's length and the destination, keeping the destination
      // last.
      route.hops.erase(route.hops.begin() + std::ptrdiff_t(addresses.size()),
                       route.hops.end() - 1);
      known = addresses.size();
    }
    if (addresses.size() > known) {
      // Empty hops go in before the destination, and the loop below fills them.
      route.hops.insert(route.hops.end() - 1, addresses.size() - known, Hop{});
      known = addresses.size();
    }
    route.destinationReached = reached;
  }
  // Known addresses are never overwritten; only empty ones are filled.
  for (size_t i = 0; i < std::min(known, addresses.size()); ++i) {
    if (route.hops[i].address.empty()) route.hops[i].address = addresses[i];
  }
}

void RouteWatchState::TakeTrace(std::vector<std::string> addresses, bool reached,
                                int64_t nowMs) {
  Route* current = Current();
  // An agreeing trace changes the current route in place and emits no event.
  if (current != nullptr && !Conflicts(*current, addresses, reached)) {
    Merge(*current, addresses, reached);
    return;
  }
  RouteEvent event;
  event.kind = current == nullptr ? RouteEventKind::RouteFound : RouteEventKind::RouteChanged;
  event.atMs = nowMs;
  event.previousRouteId = current != nullptr ? current->id : 0;
  // A route seen before (a path that flaps back) keeps its own figures.
  int32_t found = -1;
  // A kept route matches only with the same reach and hop count; with several matches, the last
  // one in the list wins.
  for (size_t i = 0; i < routes_.size(); ++i) {
    if (int32_t(i) != current_ && !Conflicts(routes_[i], addresses, reached) &&
        routes_[i].destinationReached == reached &&
        routes_[i].hops.size() == addresses.size() + 1) {
      found = int32_t(i);
    }
  }
  if (found < 0) {
    routes_.push_back(MakeRoute(addresses, reached));
    found = int32_t(routes_.size()) - 1;
    // Past kRoutesKept the oldest kept route goes, and the new route's index moves down one.
    if (routes_.size() > kRoutesKept) {
      routes_.erase(routes_.begin() + (found == 0 ? 1 : 0));
      --found;
    }
  } else {
    Merge(routes_[size_t(found)], addresses, reached);
  }
  current_ = found;
  roundPosition_ = 0;
  // The event carries whole-run figures, so a route seen before shows its old counts.
  event.route = FiguresOf(routes_[size_t(current_)], false);
  events_.push_back(std::move(event));
}

void RouteWatchState::NoteOuterProbe(int64_t sendMs, bool lost) {
  if (!lost) {
    // An answered probe closes the outage, and its send time is the outage's end. The outage is
    // placed only if at least kPlacedOutageProbes were lost.
    if (outageOpen_ && outageLost_ >= kPlacedOutageProbes) Place(sendMs, false);
    outageOpen_ = false;
    return;
  }
  if (!outageOpen_) {
    outageOpen_ = true;
    outageStartMs_ = sendMs;
    outageLost_ = 0;
    // The outage is known only when its first probe's wait has ended: the hop probes sent
    // since its start, and in the pause before it (when the fault may already have begun),
    // were counted as quiet and are taken back.
    const int64_t from = sendMs - kSurelyDownAfterLastLossMs;
    if (Route* route = Current()) {
      for (Hop& hop : route->hops) {
        // Walks from the newest sample back while samples were sent at or after from; the counts
        // never go below zero.
        for (auto it = hop.samples.rbegin(); it != hop.samples.rend() && it->sendMs >= from;
             ++it) {
          if (hop.quietSent > 0) --hop.quietSent;
          if (it->roundTripMs < 0 && hop.quietLost > 0) --hop.quietLost;
        }
      }
    }
    // An outage asks for a trace at once, subject to the demand gap.
    RequestTrace(sendMs, true);
  }
  // Every lost probe of the outage, the first included, is counted and moves the last-loss time.
  ++outageLost_;
  outageLastLostMs_ = sendMs;
}

void RouteWatchState::Place(int64_t endMs, bool openAtEnd) {
  RouteEvent event;
  event.kind = RouteEventKind::Placed;
  event.atMs = endMs;
  OutagePlacement& outage = event.outage;
  outage.startMs = outageStartMs_;
  outage.endMs = endMs;
  outage.lostProbes = outageLost_;
  outage.openAtEnd = openAtEnd;
  if (const Route* route = Current()) {
    outage.routeId = route->id;
    for (const Hop& hop : route->hops) {
      HopLossFigures figures{0, 0, hop.quietSent, hop.quietLost};
      // A hop's outage window runs from the start to kSurelyDownAfterLastLossMs after the last
      // outer loss, cut at the end; later samples stay out.
      const int64_t downUntil =
          std::min(endMs, outageLastLostMs_ + kSurelyDownAfterLastLossMs);
      for (const Sample& sample : hop.samples) {
        if (sample.sendMs < outageStartMs_ || sample.sendMs >= downUntil) continue;
        ++figures.outageSent;
        figures.outageLost += sample.roundTripMs < 0;
      }
      outage.hops.push_back(figures);
    }
    outage.placement = PlaceOutage(outage.hops);
    if (outage.placement.hop > 0) {
      const std::string& address = route->hops[size_t(outage.placement.hop) - 1].address;
      // A hop with no known address is named "*".
      outage.address = address.empty() ? "*" : address;
      if (outage.placement.hop > 1) {
        const std::string& before = route->hops[size_t(outage.placement.hop) - 2].address;
        outage.previousAddress = before.empty() ? "*" : before;
      }
    }
  }
  events_.push_back(std::move(event));
}

void RouteWatchState::Finish(int64_t nowMs) {
  // An outage still open at a stop is placed ending now, with openAtEnd set.
  if (outageOpen_ && outageLost_ >= kPlacedOutageProbes) Place(nowMs, true);
  outageOpen_ = false;
  // The partial minute up to the stop is emitted too.
  EmitMinute(nowMs);
}

void RouteWatchState::EmitMinute(int64_t nowMs) {
  Route* route = Current();
  if (route == nullptr) return;
  RouteEvent event;
  event.kind = RouteEventKind::Minute;
  event.atMs = nowMs;
  event.route = FiguresOf(*route, true);
  bool any = false;
  for (Hop& hop : route->hops) {
    // The counters reset even when no event goes out; a minute with no probes on any hop emits
    // nothing.
    any = any || hop.minuteSent > 0;
    hop.minuteSent = hop.minuteLost = 0;
    hop.minuteRttSum = 0;
    hop.minuteLastMs = -2;
  }
  if (any) events_.push_back(std::move(event));
}

RouteFigures RouteWatchState::FiguresOf(const Route& route, bool minute) const {
  RouteFigures figures;
  figures.id = route.id;
  for (size_t i = 0; i < route.hops.size(); ++i) {
    const Hop& hop = route.hops[i];
    RouteHopFigures row;
    row.position = int32_t(i) + 1;
    row.address = hop.address.empty() ? "*" : hop.address;
    row.destination = i + 1 == route.hops.size();
    row.sent = minute ? hop.minuteSent : hop.sent;
    row.lost = minute ? hop.minuteLost : hop.lost;
    const int64_t sum = minute ? hop.minuteRttSum : hop.rttSum;
    // The average covers answered probes only, in whole ms: a sum of 30 over 12 sent and 3 lost
    // gives 30 / 9 = 3. With nothing answered, averageMs is left unset.
    if (row.sent > row.lost) row.averageMs = int32_t(sum / (row.sent - row.lost));
    row.lastMs = minute ? hop.minuteLastMs : hop.lastMs;
    figures.hops.push_back(std::move(row));
  }
  return figures;
}

RouteFigures RouteWatchState::CurrentFigures() const {
  const Route* route = Current();
  return route != nullptr ? FiguresOf(*route, false) : RouteFigures{};
}

std::vector<RouteEvent> RouteWatchState::TakeEvents() {
  std::vector<RouteEvent> taken = std::move(events_);
  // The clear leaves events_ empty after the move.
  events_.clear();
  return taken;
}

}  // namespace qv
