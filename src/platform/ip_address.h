// An address of either IP family, as a probe or a trace needs it.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace qv {

enum class IpFamily : uint8_t { V4, V6 };

// Which family a host name resolves to. The default keeps what names always did (the first
// IPv4 address) and falls back to IPv6 only for a name that has no IPv4 address.
enum class FamilyChoice : uint8_t {
  Ipv4First,  // IPv4, else IPv6
  Ipv4Only,   // -4
  Ipv6Only,   // -6
};

struct IpAddress {
  IpFamily family = IpFamily::V4;
  uint32_t v4 = 0;                // network byte order (V4)
  std::array<uint8_t, 16> v6{};   // network byte order (V6)
  uint32_t scopeId = 0;           // interface index of a link-local zone; 0: none (V6)
  std::string text;               // "a.b.c.d", or the IPv6 text with "%zone" as given
};

}  // namespace qv
