#include "platform/icmp.h"

#include "platform/posix/echo_exchange.h"
#include "platform/posix/icmp_socket.h"
#include "platform/posix/icmp_status.h"

namespace qv {

EchoReply Icmp4::ReplyFrom(const IcmpAnswer& answer, int64_t roundTripNs) {
  EchoReply reply;
  reply.address = answer.from;
  reply.status = StatusFromIcmp(answer.type, answer.code);
  reply.roundTripTime = uint32_t(roundTripNs / 1000000);  // whole ms, truncated
  reply.dataSize = answer.dataSize;
  reply.ttl = answer.ttl;
  reply.tos = answer.tos;
  return reply;
}

EchoOutcome SendEcho(const EchoRequest& request, EchoReply& reply, const WakeEvent* cancel) {
  return echo::Exchange<Icmp4>(request, reply, cancel);
}

// A cancelled request leaves nothing pending: its thread's socket just skips a late answer.
void WaitForAbandonedEchoes() {}

}  // namespace qv
