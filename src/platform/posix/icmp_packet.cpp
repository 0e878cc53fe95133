#include "platform/posix/icmp_packet.h"

#include <netinet/in.h>

#include <cstring>

namespace qv {
namespace {

constexpr size_t kMinimumIpHeaderLength = 20;

uint32_t ReadAddress(const uint8_t* bytes) {
  uint32_t address;
  std::memcpy(&address, bytes, sizeof address);
  return address;
}

// The IP header's length as its first byte gives it; 0 when that is shorter than a header
// can be or longer than the bytes there are.
size_t IpHeaderLength(const uint8_t* packet, size_t length) {
  if (length < kMinimumIpHeaderLength) return 0;
  const size_t headerLength = (packet[0] & 15) * 4u;
  if (headerLength < kMinimumIpHeaderLength || headerLength > length) return 0;
  return headerLength;
}

// The ICMP errors that quote the packet they are about: destination unreachable, source
// quench, time exceeded, parameter problem.
bool QuotesItsCause(uint8_t type) { return type == 3 || type == 4 || type == 11 || type == 12; }

}  // namespace

uint16_t Checksum(const uint8_t* bytes, size_t length) {
  uint32_t sum = 0;
  for (size_t i = 0; i + 1 < length; i += 2) sum += uint32_t(bytes[i] << 8 | bytes[i + 1]);
  if (length & 1) sum += uint32_t(bytes[length - 1] << 8);
  while (sum >> 16) sum = (sum & 0xffff) + (sum >> 16);
  return uint16_t(~sum);
}

std::vector<uint8_t> EchoPacket(uint8_t type, uint16_t id, uint16_t seq, std::string_view payload) {
  std::vector<uint8_t> packet(kEchoHeaderLength + payload.size());
  packet[0] = type;
  packet[4] = uint8_t(id >> 8);
  packet[5] = uint8_t(id);
  packet[6] = uint8_t(seq >> 8);
  packet[7] = uint8_t(seq);
  std::memcpy(packet.data() + kEchoHeaderLength, payload.data(), payload.size());
  return packet;
}

std::vector<uint8_t> EchoRequestPacket(uint16_t id, uint16_t seq, std::string_view payload) {
  std::vector<uint8_t> packet = EchoPacket(kEchoRequest, id, seq, payload);
  const uint16_t sum = Checksum(packet.data(), packet.size());
  packet[2] = uint8_t(sum >> 8);
  packet[3] = uint8_t(sum);
  return packet;
}

// A raw socket gets whole IP packets and no checksum check from the kernel: an echo reply,
// or an error quoting [IP header][first 8 bytes of an echo request].
std::optional<IcmpAnswer> DecodeRawPacket(const uint8_t* packet, size_t length) {
  const size_t headerLength = IpHeaderLength(packet, length);
  if (headerLength == 0 || length - headerLength < kEchoHeaderLength) return std::nullopt;
  const uint8_t* icmp = packet + headerLength;
  const size_t icmpLength = length - headerLength;
  if (Checksum(icmp, icmpLength) != 0) return std::nullopt;
  IcmpAnswer answer{.from = ReadAddress(packet + 12),
                    .type = icmp[0],
                    .code = icmp[1],
                    .ttl = packet[8],
                    .tos = packet[1]};
  if (answer.type == kEchoReply) {
    answer.id = Read16(icmp + 4);
    answer.seq = Read16(icmp + 6);
    answer.destination = answer.from;
    answer.dataSize = uint16_t(icmpLength - kEchoHeaderLength);
    return answer;
  }
  if (!QuotesItsCause(answer.type)) return std::nullopt;
  const uint8_t* inner = icmp + kEchoHeaderLength;
  const size_t innerLength = icmpLength - kEchoHeaderLength;
  const size_t innerHeaderLength = IpHeaderLength(inner, innerLength);
  if (innerHeaderLength == 0 || innerLength - innerHeaderLength < kEchoHeaderLength) {
    return std::nullopt;
  }
  const uint8_t* quoted = inner + innerHeaderLength;
  if (inner[9] != IPPROTO_ICMP || quoted[0] != kEchoRequest) return std::nullopt;
  answer.id = Read16(quoted + 4);
  answer.seq = Read16(quoted + 6);
  answer.destination = ReadAddress(inner + 16);
  answer.dataSize = uint16_t(innerLength);
  return answer;
}

}  // namespace qv
