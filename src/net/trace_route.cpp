#include "net/trace_route.h"

#include "platform/socket_services.h"

namespace qv {

namespace {

TraceResult Failure(std::string_view errorText) {
  return {TraceEnd::Failed, -1, std::string(errorText)};
}

TraceResult Ran(TraceEnd end, const HopTable& hops) { return {end, int32_t(hops.size()), {}}; }

// Probes TTL 1..255 towards `destination` until it answers itself.
TraceResult ProbeHops(const Ipv4Address& destination, const std::string& data, HopTable& hops,
                      TraceList& list, const StopSignal& stop, const TraceServices& services) {
  std::string lastReplying;
  for (int32_t ttl = 1; ttl <= kMaxTraceTtl; ++ttl) {
    if (stop.Requested()) return Ran(TraceEnd::Stopped, hops);
    const HopProbe probe = ProbeHop(services.prober, destination.address, data, uint8_t(ttl),
                                    services.hopWaitMs, lastReplying, stop.wake());
    if (probe.outcome == EchoOutcome::Cancelled) return Ran(TraceEnd::Stopped, hops);
    // The ICMP service is opened per request; one that cannot be opened fails the trace as
    // a handle that cannot be created would.
    if (probe.outcome == EchoOutcome::NoService) return Failure(kNoIcmpError);
    // An answer that arrived as the stop came is dropped: nothing is written after a stop.
    if (stop.Requested()) return Ran(TraceEnd::Stopped, hops);
    hops.push_back(probe.row);
    if (list.Exists()) list.AppendLine(HopLine(probe.row));
    if (lastReplying == destination.dotted) break;
  }
  return Ran(TraceEnd::Finished, hops);
}

}  // namespace

TraceResult TraceRoute(std::string_view host, int32_t dataSize, HopTable& hops, TraceList& list,
                       const StopSignal& stop, const TraceServices& services) {
  const std::string data = TraceData(ClampTraceDataSize(dataSize));
  hops.clear();
  if (list.Exists()) list.Clear();
  const SocketServices sockets;  // held for the whole trace, as the address texts need it
  if (!sockets.ready()) return Failure(kNoSocketServicesError);
  // An unresolved host is never probed: the address a failed lookup would leave behind is the
  // broadcast address, not the host the user meant.
  const auto destination =
      ResolveHostAddress(host, services.showMessage, services.resolve, &stop.wake());
  if (stop.Requested()) return Ran(TraceEnd::Stopped, hops);  // the lookup was stopped
  if (!destination) return {TraceEnd::Unresolved, -1, {}};
  return ProbeHops(*destination, data, hops, list, stop, services);
}

}  // namespace qv
