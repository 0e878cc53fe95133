/*
 * Sends one ICMPv6 echo request with a chosen hop limit through a replaceable prober, and fills a
 * hop row the same way ProbeHop does for IPv4.
 */
#include "net/probe_hop6.h"

#include "util/conversions.h"
#include "util/ipv6_text.h"

namespace qv {

Hop6Prober SystemHop6Prober() {
  return [](const Echo6Request& request, Echo6Reply& reply, const WakeEvent& cancel) {
    return SendEcho6(request, reply, &cancel);
  };
}

HopProbe ProbeHop6(const Hop6Prober& prober, const IpAddress& destination, std::string_view data,
                   uint8_t hopLimit, uint32_t waitMs, std::string& lastReplying,
                   const WakeEvent& cancel) {
  Echo6Request request;
  request.address = destination.v6;
  // The destination's scope id goes with the request, so a zoned address keeps its zone.
  request.scopeId = destination.scopeId;
  request.payload = data;
  request.hopLimit = hopLimit;
  request.timeoutMs = waitMs;
  Echo6Reply reply;
  HopProbe probe;
  probe.outcome = prober(request, reply, cancel);
  if (probe.outcome != EchoOutcome::Finished) return probe;
  probe.row = {IntText(hopLimit), std::string(kNoHopAddress), std::string(kHopTimeoutText)};
  static constexpr std::array<uint8_t, 16> kNobody{};
  // An all-zero reply address counts as no sender, like address 0 in ReplyCameBack.
  if (reply.status == ip_status::kReqTimedOut || reply.address == kNobody) return probe;
  lastReplying = Ipv6Text(reply.address);
  probe.row.time = HopTimeText(reply.roundTripTime);
  if (probe.row.time != kHopTimeoutText) probe.row.address = lastReplying;
  return probe;
}

}  // namespace qv
