// ICMPv6 echo: SendEcho's exchange over an ICMPv6 socket.
#include "platform/icmp.h"
#include "platform/posix/echo_exchange.h"
#include "platform/posix/icmp6_socket.h"
#include "platform/posix/icmp_status.h"

namespace qv {

// The round trip is truncated to whole milliseconds: 1,999,999 ns gives 1. Unlike the IPv4 record,
// no TTL or TOS is copied.
Echo6Reply Icmp6::ReplyFrom(const Icmp6Answer& answer, int64_t roundTripNs) {
  Echo6Reply reply;
  reply.address = answer.from;
  reply.status = StatusFromIcmp6(answer.type, answer.code);
  reply.roundTripTime = uint32_t(roundTripNs / 1000000);
  reply.dataSize = answer.dataSize;
  return reply;
}

EchoOutcome SendEcho6(const Echo6Request& request, Echo6Reply& reply, const WakeEvent* cancel) {
  return echo::Exchange<Icmp6>(request, reply, cancel);
}

}  // namespace qv
