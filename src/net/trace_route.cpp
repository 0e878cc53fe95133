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

// ProbeHops over IPv6 hop limits; the destination answered when its own text (without the
// zone) comes back.
TraceResult ProbeHops6(const IpAddress& destination, const std::string& data, HopTable& hops,
                       TraceList& list, const StopSignal& stop, const TraceServices& services) {
  const std::string destinationText = Ipv6Text(destination.v6);
  std::string lastReplying;
  for (int32_t hopLimit = 1; hopLimit <= kMaxTraceTtl; ++hopLimit) {
    if (stop.Requested()) return Ran(TraceEnd::Stopped, hops);
    const HopProbe probe = ProbeHop6(services.prober6, destination, data, uint8_t(hopLimit),
                                     services.hopWaitMs, lastReplying, stop.wake());
    if (probe.outcome == EchoOutcome::Cancelled) return Ran(TraceEnd::Stopped, hops);
    if (probe.outcome == EchoOutcome::NoService) return Failure(kNoIcmpError);
    if (stop.Requested()) return Ran(TraceEnd::Stopped, hops);
    hops.push_back(probe.row);
    if (list.Exists()) list.AppendLine(HopLine(probe.row));
    if (lastReplying == destinationText) break;
  }
  return Ran(TraceEnd::Finished, hops);
}

// The lookup through whichever resolver the services hold.
std::optional<IpAddress> ResolveDestination(std::string_view host, const StopSignal& stop,
                                            const TraceServices& services) {
  if (services.resolveAddress) {
    return ResolveAnyAddress(host, services.showMessage, services.resolveAddress, &stop.wake());
  }
  const auto v4 = ResolveHostAddress(host, services.showMessage, services.resolve, &stop.wake());
  if (!v4) return std::nullopt;
  IpAddress address;
  address.v4 = v4->address;
  address.text = v4->dotted;
  return address;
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
  const auto destination = ResolveDestination(host, stop, services);
  if (stop.Requested()) return Ran(TraceEnd::Stopped, hops);  // the lookup was stopped
  if (!destination) return {TraceEnd::Unresolved, -1, {}};
  if (destination->family == IpFamily::V6) {
    return ProbeHops6(*destination, data, hops, list, stop, services);
  }
  return ProbeHops(Ipv4Address{destination->v4, destination->text}, data, hops, list, stop,
                   services);
}

}  // namespace qv
