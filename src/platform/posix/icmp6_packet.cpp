#include "platform/posix/icmp6_packet.h"

#include <cstring>

#include "platform/icmp.h"
#include "platform/posix/icmp_packet.h"

namespace qv {
namespace {

constexpr size_t kIpv6HeaderLength = 40;
constexpr uint8_t kNextHeaderIcmp6 = 58;

bool QuotesItsCause(uint8_t type) { return type >= 1 && type <= 4; }

// Destination unreachable (type 1), by code, as the Windows ICMPv6 service reports them.
uint32_t StatusFromUnreachable6(uint8_t code) {
  switch (code) {
    case 0:  // no route to destination
      return ip_status::kDestNetUnreachable;
    case 1:  // administratively prohibited
      return ip_status::kDestProtUnreachable;
    case 2:  // beyond the scope of the source address
      return ip_status::kDestScopeMismatch;
    case 4:
      return ip_status::kDestPortUnreachable;
    default:  // address unreachable, failed policy, reject route
      return ip_status::kDestHostUnreachable;
  }
}

}  // namespace

std::vector<uint8_t> Echo6RequestPacket(uint16_t id, uint16_t seq, std::string_view payload) {
  std::vector<uint8_t> packet(kEchoHeaderLength + payload.size());
  packet[0] = kEcho6Request;
  packet[4] = uint8_t(id >> 8);
  packet[5] = uint8_t(id);
  packet[6] = uint8_t(seq >> 8);
  packet[7] = uint8_t(seq);
  std::memcpy(packet.data() + kEchoHeaderLength, payload.data(), payload.size());
  return packet;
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
  std::memcpy(answer.destination.data(), inner + 24, 16);
  answer.dataSize = uint16_t(innerLength);
  return answer;
}

uint32_t StatusFromIcmp6(uint8_t type, uint8_t code) {
  switch (type) {
    case kEcho6Reply:
      return ip_status::kSuccess;
    case 1:
      return StatusFromUnreachable6(code);
    case 2:
      return ip_status::kPacketTooBig;
    case 3:
      return code == 0 ? ip_status::kTtlExpiredTransit : ip_status::kTtlExpiredReassem;
    case 4:
      return ip_status::kParamProblem;
    default:
      return ip_status::kGeneralFailure;
  }
}

}  // namespace qv
