// An ICMPv6 socket that sends echo requests and reads what comes back about them.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/icmp.h"
#include "platform/posix/icmp6_packet.h"
#include "platform/posix/icmp_socket.h"

namespace qv {

// Owns one ICMPv6 socket: a datagram ("ping") socket when net.ipv4.ping_group_range admits
// the caller (the range serves both families), else a raw one (CAP_NET_RAW), which sees
// every ICMPv6 message of the namespace, so answers are matched by id and sequence number.
class Icmp6Socket {
 public:
  // Nothing when neither kind opens; `error` then holds the errno of the last attempt.
  static std::optional<Icmp6Socket> Open(int& error);

  Icmp6Socket(Icmp6Socket&& other) noexcept;
  Icmp6Socket& operator=(Icmp6Socket&& other) noexcept;
  ~Icmp6Socket();

  uint16_t id() const { return id_; }

  // Sends one echo request; 0 or the errno of sendto. `hopLimit` 0: the system's default.
  int Send(const Echo6Request& request, uint16_t seq, SendTime& sent);

  // As IcmpSocket::Receive.
  std::optional<Icmp6Answer> Receive(int64_t waitNs, int wakeFd, bool& woken);

 private:
  Icmp6Socket(int fd, bool raw, uint16_t id) : fd_(fd), raw_(raw), id_(id) {}
  static std::optional<Icmp6Socket> OpenDatagram();
  static std::optional<Icmp6Socket> OpenRaw();
  std::optional<Icmp6Answer> ReadErrorQueue();
  std::optional<Icmp6Answer> ReadPacket();

  int fd_ = -1;
  bool raw_ = false;
  uint16_t id_ = 0;
  int hopLimit_ = 0;  // last hop limit set; 0: the system's default
  std::vector<uint8_t> packet_;
};

}  // namespace qv
