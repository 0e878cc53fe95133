#include "platform/posix/icmp_socket.h"

#include <sys/socket.h>

#include <cstring>

#ifndef ICMP_FILTER  // from <linux/icmp.h>, which clashes with the glibc headers
#define ICMP_FILTER 1
#endif

namespace qv {

void Icmp4::EnableDatagramOptions(int fd) {
  SetOption(fd, IPPROTO_IP, IP_RECVERR, 1);
  SetOption(fd, IPPROTO_IP, IP_RECVTTL, 1);
  SetOption(fd, IPPROTO_IP, IP_RECVTOS, 1);
}

void Icmp4::FilterRaw(int fd) {
  // Drops the rest, such as our own requests seen on loopback.
  const uint32_t blocked = ~(1u << 0 | 1u << 3 | 1u << 4 | 1u << 11 | 1u << 12);
  setsockopt(fd, SOL_RAW, ICMP_FILTER, &blocked, sizeof blocked);
}

sockaddr_in Icmp4::Any() {
  sockaddr_in any{};
  any.sin_family = AF_INET;
  return any;
}

sockaddr_in Icmp4::Destination(const EchoRequest& request) {
  sockaddr_in to = Any();
  to.sin_addr.s_addr = request.address;
  return to;
}

// The error's receive stamp is not used: its round trip is the thread's own reading.
IcmpAnswer Icmp4::ErrorAnswer(const uint8_t* quoted, size_t length, const sockaddr_in& destination,
                              const ControlData& data) {
  sockaddr_in offender;
  std::memcpy(&offender, &data.offender, sizeof offender);
  return IcmpAnswer{.id = Read16(quoted + 4),
                    .seq = Read16(quoted + 6),
                    .destination = destination.sin_addr.s_addr,
                    .from = offender.sin_addr.s_addr,
                    .type = data.error.ee_type,
                    .code = data.error.ee_code,
                    .ttl = data.ttl,
                    .tos = data.tos,
                    .dataSize = uint16_t(length)};
}

std::optional<IcmpAnswer> Icmp4::PacketAnswer(const uint8_t* packet, size_t length, bool raw,
                                              const sockaddr_in& from, const ControlData& data) {
  if (raw) {
    auto answer = DecodeRawPacket(packet, length);
    if (answer) answer->receivedNs = data.receivedNs;
    return answer;
  }
  // Datagram: the ICMP message alone, already checked and matched to our id by the kernel.
  if (length < kEchoHeaderLength || packet[0] != kEchoReply) return std::nullopt;
  return IcmpAnswer{.id = Read16(packet + 4),
                    .seq = Read16(packet + 6),
                    .destination = from.sin_addr.s_addr,
                    .from = from.sin_addr.s_addr,
                    .ttl = data.ttl,
                    .tos = data.tos,
                    .dataSize = uint16_t(length - kEchoHeaderLength),
                    .receivedNs = data.receivedNs};
}

}  // namespace qv
