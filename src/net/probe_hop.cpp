/*
 * Sends one IPv4 echo request with a chosen TTL through a replaceable prober, turns the result
 * into a hop row, and tracks the last address that answered.
 */
#include "net/probe_hop.h"

#include <cstring>

#include "util/conversions.h"

namespace qv {

HopProber SystemHopProber() {
  return [](const EchoRequest& request, EchoReply& reply, const WakeEvent& cancel) {
    return SendEcho(request, reply, &cancel);
  };
}

bool ReplyCameBack(const EchoReply& reply) {
  return reply.status != ip_status::kReqTimedOut && reply.address != 0;
}

std::string DottedAddress(uint32_t address) {
  uint8_t bytes[4];
  // Copying the bytes as they lie in memory keeps network order on any host byte order.
  std::memcpy(bytes, &address, sizeof bytes);  // network order: the first byte comes first
  return IntText(bytes[0]) + "." + IntText(bytes[1]) + "." + IntText(bytes[2]) + "." +
         IntText(bytes[3]);
}

HopProbe ProbeHop(const HopProber& prober, uint32_t destination, std::string_view data, uint8_t ttl,
                  uint32_t waitMs, std::string& lastReplying, const WakeEvent& cancel) {
  EchoRequest request;
  request.address = destination;
  request.payload = data;
  request.ttl = ttl;
  request.timeoutMs = waitMs;
  EchoReply reply;
  HopProbe probe;
  probe.outcome = prober(request, reply, cancel);
  // A cancelled or failed send returns with the default empty row.
  if (probe.outcome != EchoOutcome::Finished) return probe;
  // The row starts as an unanswered hop. A reply replaces the time and, when that time is shown,
  // the address too.
  probe.row = {IntText(ttl), std::string(kNoHopAddress), std::string(kHopTimeoutText)};
  if (!ReplyCameBack(reply)) return probe;
  lastReplying = DottedAddress(reply.address);
  probe.row.time = HopTimeText(reply.roundTripTime);
  if (probe.row.time != kHopTimeoutText) probe.row.address = lastReplying;
  return probe;
}

}  // namespace qv
