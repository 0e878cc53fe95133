// An ICMP or ICMPv6 socket that sends echo requests and reads what comes back about them. The
// open/send/wait/read engine is written once; a family struct (Icmp4 in icmp_socket.h, Icmp6
// in icmp6_socket.h) supplies what differs: protocol, options, socket address, packets.
#pragma once

// <linux/errqueue.h> uses timespec without declaring it.
#include <time.h>

#include <linux/errqueue.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cstdint>
#include <optional>
#include <vector>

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

// What the control messages of one read say: the TTL and TOS of a received IPv4 packet, the
// extended error of an error-queue entry with the router that sent it, the receive stamp.
struct ControlData {
  uint8_t ttl = 0;
  uint8_t tos = 0;
  sock_extended_err error{};
  sockaddr_storage offender{};
  bool hasError = false;
  int64_t receivedNs = 0;  // CLOCK_REALTIME; 0 when not given
};

// Owns one socket of `Family`. A datagram ("ping") socket needs no privilege but only opens
// when the caller's group is inside net.ipv4.ping_group_range (per network namespace, for
// both families; "1 0" admits nobody, root included); a raw socket needs CAP_NET_RAW and sees
// every ICMP message of the namespace, so the caller must match answers to its own request.
template <class Family>
class EchoSocket {
 public:
  using Answer = typename Family::Answer;
  using Request = typename Family::Request;

  // The datagram socket when permitted, else the raw one; nothing when neither opens, and
  // `error` then holds the errno that says most.
  static std::optional<EchoSocket> Open(int& error);

  EchoSocket(EchoSocket&& other) noexcept;
  EchoSocket& operator=(EchoSocket&& other) noexcept;
  ~EchoSocket();

  uint16_t id() const { return id_; }  // echo id that this socket's requests carry
  bool raw() const { return raw_; }

  // Sends one echo request; 0 or the errno of sendto. A hop limit (TTL) of 0 keeps the
  // system's default. `sent` gets the times of the moment before sendto, once the packet is
  // ready.
  int Send(const Request& request, uint16_t seq, SendTime& sent);

  // Waits up to `waitNs` for one packet and decodes it; nothing when the wait ends first or
  // the packet is not about an echo request. A readable `wakeFd` (-1: none) ends the wait
  // early with `woken` set.
  std::optional<Answer> Receive(int64_t waitNs, int wakeFd, bool& woken);

 private:
  EchoSocket(int fd, bool raw, uint16_t id) : fd_(fd), raw_(raw), id_(id) {}
  static std::optional<EchoSocket> OpenDatagram();
  static std::optional<EchoSocket> OpenRaw();
  std::optional<Answer> ReadErrorQueue();
  std::optional<Answer> ReadPacket();

  int fd_ = -1;
  bool raw_ = false;
  uint16_t id_ = 0;
  uint8_t hopLimit_ = 0;         // last hop limit set on the socket; 0: the system's default
  std::vector<uint8_t> packet_;  // receive buffer, made at the first read
};

// setsockopt for an int option; the engine and the families set options this way.
void SetOption(int fd, int level, int name, int value);

}  // namespace qv
