// An ICMP socket that sends echo requests and reads what comes back about them.
#pragma once

#include <time.h>

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/posix/icmp_packet.h"

namespace qv {

// A clock's reading in nanoseconds.
inline int64_t ClockNs(clockid_t clock) {
  timespec now;
  clock_gettime(clock, &now);
  return int64_t(now.tv_sec) * 1000000000 + now.tv_nsec;
}

// When a request left, on both clocks: the kernel stamps replies on the real-time clock.
struct SendTime {
  int64_t monotonicNs = 0;
  int64_t realtimeNs = 0;
};

// Owns one ICMP socket. A datagram ("ping") socket needs no privilege but only opens when the
// caller's group is inside net.ipv4.ping_group_range (per network namespace; "1 0" admits
// nobody, root included); a raw socket needs CAP_NET_RAW and sees every ICMP packet of the
// namespace, so the caller must match answers to its own request.
class IcmpSocket {
 public:
  // The datagram socket when permitted, else the raw one; nothing when neither opens.
  static std::optional<IcmpSocket> Open();

  IcmpSocket(IcmpSocket&& other) noexcept;
  IcmpSocket& operator=(IcmpSocket&& other) noexcept;
  ~IcmpSocket();

  uint16_t id() const { return id_; }  // echo id that this socket's requests carry
  bool raw() const { return raw_; }

  // Sends one echo request; 0 or the errno of sendto. `ttl` 0 keeps the system's default.
  // `sent` gets the times of the moment before sendto, once the packet is ready.
  int Send(uint32_t address, uint16_t seq, uint8_t ttl, std::string_view payload, SendTime& sent);

  // Waits up to `waitNs` for one packet and decodes it; nothing when the wait ends first or
  // the packet is not about an echo request. A readable `wakeFd` (-1: none) ends the wait
  // early with `woken` set.
  std::optional<IcmpAnswer> Receive(int64_t waitNs, int wakeFd, bool& woken);

 private:
  IcmpSocket(int fd, bool raw, uint16_t id) : fd_(fd), raw_(raw), id_(id) {}
  static std::optional<IcmpSocket> OpenDatagram();
  static std::optional<IcmpSocket> OpenRaw();
  std::optional<IcmpAnswer> ReadErrorQueue();
  std::optional<IcmpAnswer> ReadPacket();

  int fd_ = -1;
  bool raw_ = false;
  uint16_t id_ = 0;
  uint8_t ttl_ = 0;              // last TTL set on the socket; 0: the system's default
  std::vector<uint8_t> packet_;  // receive buffer, made at the first read
};

}  // namespace qv
