// ICMP echo packets: the request we send and what a raw socket hands back about one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace qv {

inline constexpr uint8_t kEchoReply = 0;
inline constexpr uint8_t kEchoRequest = 8;
inline constexpr size_t kEchoHeaderLength = 8;

// One packet about an echo request: its reply, or an ICMP error quoting it.
struct IcmpAnswer {
  uint16_t id = 0;           // echo id of the request it is about
  uint16_t seq = 0;          // echo sequence number of that request
  uint32_t destination = 0;  // where that request went, network byte order
  uint32_t from = 0;         // who sent this packet, network byte order
  uint8_t type = 0;          // ICMP type: 0 for the echo reply itself
  uint8_t code = 0;
  uint8_t ttl = 0;  // of this packet, as received
  uint8_t tos = 0;
  uint16_t dataSize = 0;   // bytes after the echo header (reply) or quoted (error)
  int64_t receivedNs = 0;  // the kernel's receive time (CLOCK_REALTIME); 0 when not given
};

// The Internet checksum (RFC 1071) of `length` bytes; 0 over a packet whose checksum is right.
uint16_t Checksum(const uint8_t* bytes, size_t length);

inline uint16_t Read16(const uint8_t* bytes) { return uint16_t(bytes[0] << 8 | bytes[1]); }

// An echo message of `type` (request of either family): header, then `payload`; checksum 0.
std::vector<uint8_t> EchoPacket(uint8_t type, uint16_t id, uint16_t seq, std::string_view payload);

// An echo request with its checksum filled in.
std::vector<uint8_t> EchoRequestPacket(uint16_t id, uint16_t seq, std::string_view payload);

// A whole IP packet from a raw socket: an echo reply, or an ICMP error quoting an echo
// request. Nothing for anything else, for a wrong checksum, or for a packet too short for
// what its headers claim. `receivedNs` is left 0.
std::optional<IcmpAnswer> DecodeRawPacket(const uint8_t* packet, size_t length);

}  // namespace qv
