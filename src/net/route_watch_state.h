// The route watch without threads or sockets: which probe to send next and when, what the
// answers say about each hop, when the route changed, and where each outer outage starts.
// RouteWatch drives it with real probes; tests drive it with a simulated network and clock.
//
// Pacing: one probe at a time, at least kWatchSpacingMs apart (at most 4 a second,
// traces included); each hop once every kHopIntervalMs (kOutageHopIntervalMs while the outer
// host is down), the destination as the last hop, with an ordinary echo.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "net/route_placement.h"

namespace qv {

inline constexpr int32_t kWatchMaxTtl = 30;          // a trace of the watch ends there
inline constexpr uint8_t kWatchDestinationTtl = 64;  // the destination's probes
inline constexpr int64_t kWatchSpacingMs = 250;
inline constexpr int64_t kHopIntervalMs = 5000;
inline constexpr int64_t kOutageHopIntervalMs = 2000;
inline constexpr int64_t kRetraceIntervalMs = 5 * 60 * 1000;
inline constexpr int64_t kTriggeredTraceGapMs = 30 * 1000;  // between two traces on demand
inline constexpr int32_t kTraceSilentEnd = 4;  // silent TTLs in a row that end a trace
inline constexpr uint32_t kWatchWaitMs = 1000;  // each probe's wait for its answer
inline constexpr size_t kSamplesPerHop = 1024;  // about 85 minutes of one hop's probes
inline constexpr size_t kRoutesKept = 8;
inline constexpr int32_t kPlacedOutageProbes = 3;  // outer outages this long are placed
inline constexpr int64_t kMinuteMs = 60 * 1000;
// The hops are judged over the seconds the outer host was surely down: from the send of the
// outage's first lost probe to a second after that of its last (the worker's pause); the
// seconds before the first good probe may already be past the fault.
inline constexpr int64_t kSurelyDownAfterLastLossMs = 1000;

struct WatchProbe {
  uint8_t ttl = 1;
  bool trace = false;  // a probe of a trace; otherwise of hop `position`
  size_t position = 0;  // 0-based hop of the current route (hop probes)
};

struct WatchAnswer {
  bool answered = false;    // a packet came back (echo reply or an ICMP error)
  std::string from;         // its sender, dotted; empty without an answer
  bool fromDestination = false;  // the destination's own echo reply
  int32_t roundTripMs = 0;
};

// One hop's figures as shown and logged.
struct RouteHopFigures {
  int32_t position = 0;  // 1-based
  std::string address;   // dotted; "*" while the hop has never answered
  bool destination = false;
  uint32_t sent = 0;
  uint32_t lost = 0;
  int32_t averageMs = -1;  // -1 without a reply
  int32_t lastMs = -2;     // the latest probe: its round trip, -1 lost, -2 none yet
};

struct RouteFigures {
  int32_t id = 0;  // 1 for the first route of the session; 0: no route yet
  std::vector<RouteHopFigures> hops;
};

struct OutagePlacement {
  int64_t startMs = 0;  // send of the first lost outer probe, on the watch's clock
  int64_t endMs = 0;    // send of the first good one, or the stop
  int32_t lostProbes = 0;
  bool openAtEnd = false;
  int32_t routeId = 0;
  HopPlacement placement;
  std::string address;  // of the placed hop; empty when Unknown
  std::string previousAddress;  // of the hop before it; empty for hop 1 or when Unknown
  std::vector<HopLossFigures> hops;  // in route order, the figures the rule judged
};

enum class RouteEventKind {
  RouteFound,    // the first route of the session (also after one could not be traced)
  RouteChanged,  // a trace found other hops than the route before
  Minute,        // a minute's figures of the current route
  Placed,        // an outer outage has ended (or the session stopped) and was placed
};

struct RouteEvent {
  RouteEventKind kind = RouteEventKind::RouteFound;
  int64_t atMs = 0;
  RouteFigures route;  // Found/Changed: the route's hops; Minute: that minute's figures
  int32_t previousRouteId = 0;  // Changed
  OutagePlacement outage;       // Placed
};

class RouteWatchState {
 public:
  // `destination`: the outer host's dotted address, as its echo replies come from it.
  RouteWatchState(std::string destination, int64_t startMs);

  // The probe to send at `nowMs`, or nothing; then `wakeMs` says when to ask again.
  std::optional<WatchProbe> Next(int64_t nowMs, int64_t& wakeMs);
  // The answer of the probe that Next gave, sent at `sendMs`; `nowMs` when it ended.
  void Done(const WatchProbe& probe, int64_t sendMs, int64_t nowMs, const WatchAnswer& answer);
  // A probe of the session's outer worker, sent at `sendMs` (latency -1: lost).
  void NoteOuterProbe(int64_t sendMs, bool lost);
  // The session stops: an outage still open is placed.
  void Finish(int64_t nowMs);

  std::vector<RouteEvent> TakeEvents();
  RouteFigures CurrentFigures() const;
  int32_t routeCount() const { return nextRouteId_ - 1; }

 private:
  struct Sample {
    int64_t sendMs = 0;
    int32_t roundTripMs = -1;  // -1 lost
  };
  struct Hop {
    std::string address;  // empty: never answered
    std::deque<Sample> samples;
    uint32_t sent = 0, lost = 0, quietSent = 0, quietLost = 0;
    int64_t rttSum = 0;
    int32_t lastMs = -2;
    uint32_t minuteSent = 0, minuteLost = 0;
    int64_t minuteRttSum = 0;
    int32_t minuteLastMs = -2;
  };
  struct Route {
    int32_t id = 0;
    std::vector<Hop> hops;  // TTL 1.. in order, the destination last
    bool destinationReached = false;  // a trace met the destination at hops.size()
  };

  void RequestTrace(int64_t nowMs, bool onDemand);
  void AddSample(Hop& hop, int64_t sendMs, int32_t roundTripMs);
  void FinishTrace(int64_t nowMs);
  void TakeTrace(std::vector<std::string> addresses, bool reached, int64_t nowMs);
  void EmitMinute(int64_t nowMs);
  void Place(int64_t endMs, bool openAtEnd);
  Route* Current();
  const Route* Current() const;
  RouteFigures FiguresOf(const Route& route, bool minute) const;
  Route MakeRoute(const std::vector<std::string>& addresses, bool reached);
  bool Conflicts(const Route& route, const std::vector<std::string>& addresses,
                 bool reached) const;
  void Merge(Route& route, const std::vector<std::string>& addresses, bool reached);
  void TraceSample(const WatchProbe& probe, int64_t sendMs, const WatchAnswer& answer);
  void HopSample(const WatchProbe& probe, int64_t sendMs, int64_t nowMs,
                 const WatchAnswer& answer);

  std::string destination_;
  int64_t nextSendMs_ = 0;
  int64_t nextRetraceMs_ = 0;
  int64_t lastDemandTraceMs_ = -kTriggeredTraceGapMs;
  int64_t nextMinuteMs_ = 0;
  bool traceWanted_ = true;
  bool tracing_ = false;
  uint8_t traceTtl_ = 1;
  int32_t traceSilentRun_ = 0;
  std::vector<std::string> traceAddresses_;  // by TTL - 1; empty: no answer
  std::vector<Route> routes_;  // the latest kRoutesKept, the current one among them
  int32_t current_ = -1;       // index into routes_
  int32_t nextRouteId_ = 1;
  size_t roundPosition_ = 0;
  bool outageOpen_ = false;
  int64_t outageStartMs_ = 0;
  int64_t outageLastLostMs_ = 0;  // send of its latest lost probe
  int32_t outageLost_ = 0;
  std::vector<RouteEvent> events_;
};

}  // namespace qv
