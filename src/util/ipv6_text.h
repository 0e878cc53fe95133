// The text of an IPv6 address, the same in both editions.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace qv {

// The compressed text of an IPv6 address ("fd77:1::2"), without a zone.
std::string Ipv6Text(const std::array<uint8_t, 16>& address);

}  // namespace qv
