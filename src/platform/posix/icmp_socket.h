// The IPv4 side of the echo socket: ICMP over AF_INET.
#pragma once

#include <netinet/in.h>

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/icmp.h"
#include "platform/posix/echo_socket.h"
#include "platform/posix/icmp_packet.h"

namespace qv {

struct Icmp4 {
  using Answer = IcmpAnswer;
  using Request = EchoRequest;
  using Reply = EchoReply;
  using SocketAddress = sockaddr_in;
  static constexpr int kDomain = AF_INET;
  static constexpr int kProtocol = IPPROTO_ICMP;
  static constexpr int kHopLevel = IPPROTO_IP;
  static constexpr int kHopOption = IP_TTL;
  static constexpr uint8_t kErrorOrigin = SO_EE_ORIGIN_ICMP;
  static constexpr uint32_t kRawIdSalt = 0;

  static void EnableDatagramOptions(int fd);
  // Lets through echo replies and the errors that can quote a request.
  static void FilterRaw(int fd);
  static SocketAddress Any();
  static uint16_t PortOf(const SocketAddress& address) { return ntohs(address.sin_port); }
  static uint8_t HopLimit(const Request& request) { return request.ttl; }
  static SocketAddress Destination(const Request& request);
  static std::vector<uint8_t> RequestPacket(uint16_t id, uint16_t seq, std::string_view payload) {
    return EchoRequestPacket(id, seq, payload);
  }
  // An error-queue entry: `quoted` is our request as sent, `destination` where it went.
  static Answer ErrorAnswer(const uint8_t* quoted, size_t length, const SocketAddress& destination,
                            const ControlData& data);
  // A packet read from the socket: a whole IP packet (raw) or the ICMP message alone.
  static std::optional<Answer> PacketAnswer(const uint8_t* packet, size_t length, bool raw,
                                            const SocketAddress& from, const ControlData& data);
  // The reply record of an answer about our request.
  static Reply ReplyFrom(const Answer& answer, int64_t roundTripNs);
};

using IcmpSocket = EchoSocket<Icmp4>;

}  // namespace qv
