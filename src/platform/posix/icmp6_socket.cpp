/*
 * Supplies the IPv6 hooks that EchoSocket calls: options for each kind of socket, the destination
 * address, and the answers built from what a read returns. An error-queue entry becomes an answer
 * in ErrorAnswer, which takes id and seq from the quoted request and the sender from the control
 * data. A packet read normally goes through PacketAnswer to DecodeIcmp6Message.
 */
#include "platform/posix/icmp6_socket.h"

#include <netinet/icmp6.h>
#include <sys/socket.h>

#include <array>
#include <cstring>

namespace qv {
namespace {

std::array<uint8_t, 16> BytesOf(const in6_addr& address) {
  std::array<uint8_t, 16> bytes;
  std::memcpy(bytes.data(), &address, 16);
  return bytes;
}

}  // namespace

// Queues ICMPv6 errors about sent requests for ReadErrorQueue, with the router as offender.
void Icmp6::EnableDatagramOptions(int fd) { SetOption(fd, IPPROTO_IPV6, IPV6_RECVERR, 1); }

void Icmp6::FilterRaw(int fd) {
  // Not our own requests on loopback either.
  icmp6_filter filter;
  // Everything is blocked first, so only the five types passed below reach the socket.
  ICMP6_FILTER_SETBLOCKALL(&filter);
  for (const int type : {ICMP6_ECHO_REPLY, ICMP6_DST_UNREACH, ICMP6_PACKET_TOO_BIG,
                         ICMP6_TIME_EXCEEDED, ICMP6_PARAM_PROB}) {
    ICMP6_FILTER_SETPASS(type, &filter);
  }
  setsockopt(fd, IPPROTO_ICMPV6, ICMP6_FILTER, &filter, sizeof filter);
}

sockaddr_in6 Icmp6::Any() {
  sockaddr_in6 any{};
  any.sin6_family = AF_INET6;
  return any;
}

sockaddr_in6 Icmp6::Destination(const Echo6Request& request) {
  sockaddr_in6 to = Any();
  std::memcpy(&to.sin6_addr, request.address.data(), 16);
  // Picks the interface for a link-local destination.
  to.sin6_scope_id = request.scopeId;
  return to;
}

Icmp6Answer Icmp6::ErrorAnswer(const uint8_t* quoted, size_t length,
                               const sockaddr_in6& destination, const ControlData& data) {
  // CopyOffender stored sizeof(sockaddr_in6) bytes, so this copy reads back exactly what it wrote.
  sockaddr_in6 offender;
  std::memcpy(&offender, &data.offender, sizeof offender);
  return Icmp6Answer{.id = Read16(quoted + 4),
                     .seq = Read16(quoted + 6),
                     .destination = BytesOf(destination.sin6_addr),
                     .from = BytesOf(offender.sin6_addr),
                     .type = data.error.ee_type,
                     .code = data.error.ee_code,
                     .dataSize = uint16_t(length),
                     .receivedNs = data.receivedNs};
}

std::optional<Icmp6Answer> Icmp6::PacketAnswer(const uint8_t* packet, size_t length, bool raw,
                                               const sockaddr_in6& from, const ControlData& data) {
  // Both kinds hand over the ICMPv6 message alone; a datagram socket only our own replies.
  if (!raw && (length < kEchoHeaderLength || packet[0] != kEcho6Reply)) return std::nullopt;
  // A raw socket's packet may be anything the filter passes, so the decoder decides. The receive
  // stamp comes from the control data because the decoder leaves it 0.
  auto answer = DecodeIcmp6Message(packet, length, BytesOf(from.sin6_addr));
  if (answer) answer->receivedNs = data.receivedNs;
  return answer;
}

}  // namespace qv
