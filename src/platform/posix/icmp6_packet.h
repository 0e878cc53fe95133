// ICMPv6 echo packets: the request we send and what comes back about it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace qv {

inline constexpr uint8_t kEcho6Request = 128;
inline constexpr uint8_t kEcho6Reply = 129;

// One ICMPv6 message about an echo request: its reply, or an error quoting it.
struct Icmp6Answer {
  uint16_t id = 0;
  uint16_t seq = 0;
  std::array<uint8_t, 16> destination{};  // where the request went
  std::array<uint8_t, 16> from{};         // who sent this message
  uint8_t type = 0;                       // kEcho6Reply, or an ICMPv6 error type
  uint8_t code = 0;
  uint16_t dataSize = 0;
  int64_t receivedNs = 0;  // the kernel's receive time (CLOCK_REALTIME); 0 when not given
};

// An echo request; the kernel fills in the checksum over the IPv6 pseudo-header.
std::vector<uint8_t> Echo6RequestPacket(uint16_t id, uint16_t seq, std::string_view payload);

// An ICMPv6 message as a raw socket hands it over (no IPv6 header in front): an echo reply,
// or an error (types 1 to 4) quoting [IPv6 header][echo request header]. Nothing for
// anything else or for a message too short for what it claims. `from` and `destination`
// of a reply are the sender given by the socket; `receivedNs` is left 0.
std::optional<Icmp6Answer> DecodeIcmp6Message(const uint8_t* message, size_t length,
                                              const std::array<uint8_t, 16>& sender);

}  // namespace qv
