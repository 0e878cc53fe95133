// ICMPv6 echo: SendEcho's exchange over an ICMPv6 socket.
#include <cerrno>
#include <cstring>
#include <fstream>
#include <string>

#include "platform/icmp.h"
#include "platform/posix/echo_exchange.h"
#include "platform/posix/icmp6_socket.h"
#include "platform/posix/icmp_status.h"

namespace qv {
namespace {

// The kernel lists every IPv6 address it holds here; a system without IPv6 has no file or
// an empty one.
bool SystemHasIpv6() {
  std::ifstream addresses("/proc/net/if_inet6");
  std::string line;
  return addresses && std::getline(addresses, line) && !line.empty();
}

}  // namespace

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

std::string Icmp6UnavailableReason() {
  int error = 0;
  const bool opens = Icmp6Socket::Open(error).has_value();
  if (error == EAFNOSUPPORT || !SystemHasIpv6()) {
    return "IPv6 is not available on this system (no IPv6 addresses, or IPv6 is turned off)";
  }
  if (opens) return {};
  return std::string("cannot open an ICMPv6 socket: ") + std::strerror(error) +
         "\nRun as root, give the program the capability (setcap cap_net_raw+ep quorvane),\n"
         "or allow your group to send pings: sysctl net.ipv4.ping_group_range=\"0 <gid>\".";
}

}  // namespace qv
