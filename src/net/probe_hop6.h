// One probe of an IPv6 route trace: an ICMPv6 echo request with a given hop limit.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "net/probe_hop.h"
#include "platform/icmp.h"
#include "platform/ip_address.h"
#include "util/ipv6_text.h"

namespace qv {

// Sends one ICMPv6 echo request (SendEcho6's contract): tests script it.
using Hop6Prober = std::function<EchoOutcome(const Echo6Request& request, Echo6Reply& reply,
                                             const WakeEvent& cancel)>;

Hop6Prober SystemHop6Prober();

// ProbeHop for IPv6: the hop limit plays the TTL, and the rows read alike; the replying
// address is its IPv6 text, which the hop line does not cut.
HopProbe ProbeHop6(const Hop6Prober& prober, const IpAddress& destination, std::string_view data,
                   uint8_t hopLimit, uint32_t waitMs, std::string& lastReplying,
                   const WakeEvent& cancel);

}  // namespace qv
