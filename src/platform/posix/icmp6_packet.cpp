/*
 * Builds ICMPv6 echo requests and decodes the ICMPv6 messages that come back about them. A request
 * reuses the shared EchoPacket layout with type 128 and leaves its checksum zero. Decoding reads
 * an echo reply's id and seq from its own header. For an error of types 1 to 4 it looks past the
 * ICMPv6 header into the quoted IPv6 header and the echo request header after it.
 */
#include "platform/posix/icmp6_packet.h"

#include <cstring>

#include "platform/posix/icmp_packet.h"

namespace qv {
namespace {

constexpr size_t kIpv6HeaderLength = 40;
constexpr uint8_t kNextHeaderIcmp6 = 58;

// Destination unreachable, packet too big, time exceeded and parameter problem all quote the
// packet that caused them.
bool QuotesItsCause(uint8_t type) { return type >= 1 && type <= 4; }

}  // namespace

std::vector<uint8_t> Echo6RequestPacket(uint16_t id, uint16_t seq, std::string_view payload) {
  return EchoPacket(kEcho6Request, id, seq, payload);
}

std::optional<Icmp6Answer> DecodeIcmp6Message(const uint8_t* message, size_t length,
                                              const std::array<uint8_t, 16>& sender) {
  if (length < kEchoHeaderLength) return std::nullopt;
  Icmp6Answer answer{.from = sender, .type = message[0], .code = message[1]};
  if (answer.type == kEcho6Reply) {
    answer.id = Read16(message + 4);
    answer.seq = Read16(message + 6);
    answer.destination = sender;
    answer.dataSize = uint16_t(length - kEchoHeaderLength);
    return answer;
  }
  if (!QuotesItsCause(answer.type)) return std::nullopt;
  const uint8_t* inner = message + kEchoHeaderLength;
  const size_t innerLength = length - kEchoHeaderLength;
  // Extension headers in the quoted packet are not followed: our requests carry none.
  if (innerLength < kIpv6HeaderLength + kEchoHeaderLength || (inner[0] >> 4) != 6 ||
      inner[6] != kNextHeaderIcmp6) {
    return std::nullopt;
  }
  const uint8_t* quoted = inner + kIpv6HeaderLength;
  if (quoted[0] != kEcho6Request) return std::nullopt;
  answer.id = Read16(quoted + 4);
  answer.seq = Read16(quoted + 6);
  // Bytes 24 to 39 of the quoted IPv6 header are its destination address.
  std::memcpy(answer.destination.data(), inner + 24, 16);
  // Counts the whole quote, IPv6 header included: a 48-byte quote gives 48.
  answer.dataSize = uint16_t(innerLength);
  return answer;
}

}  // namespace qv
