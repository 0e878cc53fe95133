// The IPv6 side of the echo socket: ICMPv6 over AF_INET6.
#pragma once

#include <netinet/in.h>

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/icmp.h"
#include "platform/posix/echo_socket.h"
#include "platform/posix/icmp6_packet.h"
#include "platform/posix/icmp_packet.h"

namespace qv {

struct Icmp6 {
  using Answer = Icmp6Answer;
  using Request = Echo6Request;
  using Reply = Echo6Reply;
  using SocketAddress = sockaddr_in6;
  static constexpr int kDomain = AF_INET6;
  static constexpr int kProtocol = IPPROTO_ICMPV6;
  static constexpr int kHopLevel = IPPROTO_IPV6;
  static constexpr int kHopOption = IPV6_UNICAST_HOPS;
  static constexpr uint8_t kErrorOrigin = SO_EE_ORIGIN_ICMP6;
  static constexpr uint32_t kRawIdSalt = 0x6666;

  static void EnableDatagramOptions(int fd);
  // Lets through echo replies and the errors that quote a request; not the neighbour and
  // router messages every link carries.
  static void FilterRaw(int fd);
  static SocketAddress Any();
  static uint16_t PortOf(const SocketAddress& address) { return ntohs(address.sin6_port); }
  static uint8_t HopLimit(const Request& request) { return request.hopLimit; }
  static SocketAddress Destination(const Request& request);
  static std::vector<uint8_t> RequestPacket(uint16_t id, uint16_t seq, std::string_view payload) {
    return Echo6RequestPacket(id, seq, payload);
  }
  static Answer ErrorAnswer(const uint8_t* quoted, size_t length, const SocketAddress& destination,
                            const ControlData& data);
  static std::optional<Answer> PacketAnswer(const uint8_t* packet, size_t length, bool raw,
                                            const SocketAddress& from, const ControlData& data);
  // The reply record of an answer about our request.
  static Reply ReplyFrom(const Answer& answer, int64_t roundTripNs);
};

using Icmp6Socket = EchoSocket<Icmp6>;

}  // namespace qv
