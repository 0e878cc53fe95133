// Host name resolution to IPv4.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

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

}  // namespace qv
