// Host name resolution to IPv4, and to either family.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/ip_address.h"

namespace qv {

struct Ipv4Address {
  uint32_t address = 0;  // network byte order
  std::string dotted;    // "a.b.c.d"
};

class WakeEvent;

// The first IPv4 address of the system resolver's answer for `host` (a dotted address
// resolves to itself); nothing for an empty or unknown name. A set `cancel` ends the wait
// for the answer at once (nothing then); the answer that comes later is dropped.
std::optional<Ipv4Address> ResolveIPv4(std::string_view host, const WakeEvent* cancel = nullptr);

// The first address of `host` in the family `choice` asks for: an IPv4 address exactly as
// ResolveIPv4 gives it, or the first IPv6 address of the answer. An IPv6 literal resolves to
// itself ("fe80::1%eth0" with its zone as the interface index, the text keeping the zone as
// given); a literal of the other family than the one chosen resolves to nothing, as does a
// zone that names no interface.
std::optional<IpAddress> ResolveAddress(std::string_view host, FamilyChoice choice,
                                        const WakeEvent* cancel = nullptr);

// What a target text is before any lookup: a name (or an IPv4 number) for the resolver, or
// an IPv6 literal that can or cannot be probed here.
enum class LiteralCheck {
  NotIpv6,      // a name or an IPv4 address
  Ipv6,         // an IPv6 address this system can name
  UnknownZone,  // an IPv6 address whose zone after "%" names no interface
  Malformed,    // holds ":" but is no IPv6 address
};
LiteralCheck CheckIpv6Literal(std::string_view host);

}  // namespace qv
