#include "platform/posix/icmp6_socket.h"

#include <linux/errqueue.h>
#include <netinet/icmp6.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <random>

namespace qv {
namespace {

constexpr size_t kPacketLength = 65536;

uint16_t RawEchoId() {
  static const uint16_t id = uint16_t(std::random_device{}() ^ uint32_t(getpid()) ^ 0x6666u);
  return id;
}

void SetOption(int fd, int level, int name, int value) {
  setsockopt(fd, level, name, &value, sizeof value);
}

std::array<uint8_t, 16> BytesOf(const in6_addr& address) {
  std::array<uint8_t, 16> bytes;
  std::memcpy(bytes.data(), &address, 16);
  return bytes;
}

struct Control6 {
  sock_extended_err error{};
  sockaddr_in6 offender{};
  bool hasError = false;
  int64_t receivedNs = 0;
};

Control6 ParseControl6(msghdr& message) {
  Control6 data;
  for (cmsghdr* c = CMSG_FIRSTHDR(&message); c; c = CMSG_NXTHDR(&message, c)) {
    if (c->cmsg_level == SOL_SOCKET && c->cmsg_type == SCM_TIMESTAMPNS) {
      timespec stamp;
      std::memcpy(&stamp, CMSG_DATA(c), sizeof stamp);
      data.receivedNs = int64_t(stamp.tv_sec) * 1000000000 + stamp.tv_nsec;
    } else if (c->cmsg_level == IPPROTO_IPV6 && c->cmsg_type == IPV6_RECVERR) {
      auto* error = reinterpret_cast<sock_extended_err*>(CMSG_DATA(c));
      std::memcpy(&data.error, error, sizeof data.error);
      std::memcpy(&data.offender, SO_EE_OFFENDER(error), sizeof data.offender);
      data.hasError = true;
    }
  }
  return data;
}

}  // namespace

std::optional<Icmp6Socket> Icmp6Socket::Open(int& error) {
  if (auto socket = OpenDatagram()) return socket;
  error = errno;
  if (auto socket = OpenRaw()) return socket;
  // The datagram socket's errno says more when both fail for want of IPv6 (EAFNOSUPPORT).
  if (errno != EAFNOSUPPORT) error = errno;
  return std::nullopt;
}

std::optional<Icmp6Socket> Icmp6Socket::OpenDatagram() {
  const int fd = socket(AF_INET6, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_ICMPV6);
  if (fd < 0) return std::nullopt;
  Icmp6Socket owner(fd, false, 0);
  SetOption(fd, IPPROTO_IPV6, IPV6_RECVERR, 1);
  SetOption(fd, SOL_SOCKET, SO_TIMESTAMPNS, 1);
  sockaddr_in6 local{};
  local.sin6_family = AF_INET6;
  socklen_t length = sizeof local;
  if (bind(fd, reinterpret_cast<sockaddr*>(&local), length) != 0 ||
      getsockname(fd, reinterpret_cast<sockaddr*>(&local), &length) != 0) {
    return std::nullopt;
  }
  owner.id_ = ntohs(local.sin6_port);
  return owner;
}

std::optional<Icmp6Socket> Icmp6Socket::OpenRaw() {
  const int fd = socket(AF_INET6, SOCK_RAW | SOCK_CLOEXEC, IPPROTO_ICMPV6);
  if (fd < 0) return std::nullopt;
  // Echo replies and the errors that quote a request; not our own requests on loopback,
  // nor the neighbour and router messages every link carries.
  icmp6_filter filter;
  ICMP6_FILTER_SETBLOCKALL(&filter);
  for (const int type : {ICMP6_ECHO_REPLY, ICMP6_DST_UNREACH, ICMP6_PACKET_TOO_BIG,
                         ICMP6_TIME_EXCEEDED, ICMP6_PARAM_PROB}) {
    ICMP6_FILTER_SETPASS(type, &filter);
  }
  setsockopt(fd, IPPROTO_ICMPV6, ICMP6_FILTER, &filter, sizeof filter);
  SetOption(fd, SOL_SOCKET, SO_TIMESTAMPNS, 1);
  return Icmp6Socket(fd, true, RawEchoId());
}

Icmp6Socket::Icmp6Socket(Icmp6Socket&& other) noexcept
    : fd_(other.fd_), raw_(other.raw_), id_(other.id_), hopLimit_(other.hopLimit_) {
  other.fd_ = -1;
}

Icmp6Socket& Icmp6Socket::operator=(Icmp6Socket&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) close(fd_);
    fd_ = other.fd_;
    raw_ = other.raw_;
    id_ = other.id_;
    hopLimit_ = other.hopLimit_;
    other.fd_ = -1;
  }
  return *this;
}

Icmp6Socket::~Icmp6Socket() {
  if (fd_ >= 0) close(fd_);
}

int Icmp6Socket::Send(const Echo6Request& request, uint16_t seq, SendTime& sent) {
  const std::vector<uint8_t> packet = Echo6RequestPacket(id_, seq, request.payload);
  if (request.hopLimit != hopLimit_) {
    SetOption(fd_, IPPROTO_IPV6, IPV6_UNICAST_HOPS, request.hopLimit == 0 ? -1 : request.hopLimit);
    hopLimit_ = request.hopLimit;
  }
  sockaddr_in6 to{};
  to.sin6_family = AF_INET6;
  std::memcpy(&to.sin6_addr, request.address.data(), 16);
  to.sin6_scope_id = request.scopeId;
  sent = {ClockNs(CLOCK_MONOTONIC), ClockNs(CLOCK_REALTIME)};
  const ssize_t length = sendto(fd_, packet.data(), packet.size(), 0,
                                reinterpret_cast<const sockaddr*>(&to), sizeof to);
  return length < 0 ? errno : 0;
}

std::optional<Icmp6Answer> Icmp6Socket::Receive(int64_t waitNs, int wakeFd, bool& woken) {
  if (waitNs < 0) waitNs = 0;
  const timespec wait{time_t(waitNs / 1000000000), long(waitNs % 1000000000)};
  pollfd fds[2] = {{fd_, POLLIN, 0}, {wakeFd, POLLIN, 0}};
  if (ppoll(fds, wakeFd >= 0 ? 2 : 1, &wait, nullptr) <= 0) return std::nullopt;
  if (fds[1].revents & POLLIN) {
    woken = true;
    return std::nullopt;
  }
  if (fds[0].revents & POLLERR) {
    if (auto answer = ReadErrorQueue()) return answer;
  }
  if (fds[0].revents & POLLIN) return ReadPacket();
  return std::nullopt;
}

// Datagram sockets only: errors quoting our id, with our request as data and its
// destination as msg_name.
std::optional<Icmp6Answer> Icmp6Socket::ReadErrorQueue() {
  uint8_t buffer[kEchoHeaderLength + 64];
  uint8_t control[512];
  sockaddr_in6 destination{};
  iovec part{buffer, sizeof buffer};
  msghdr message{&destination, sizeof destination, &part, 1, control, sizeof control, 0};
  const ssize_t length = recvmsg(fd_, &message, MSG_ERRQUEUE | MSG_DONTWAIT);
  if (length < 0) {
    int error = 0;
    socklen_t size = sizeof error;
    getsockopt(fd_, SOL_SOCKET, SO_ERROR, &error, &size);
    return std::nullopt;
  }
  const Control6 data = ParseControl6(message);
  if (!data.hasError || data.error.ee_origin != SO_EE_ORIGIN_ICMP6 ||
      size_t(length) < kEchoHeaderLength) {
    return std::nullopt;
  }
  return Icmp6Answer{.id = Read16(buffer + 4),
                     .seq = Read16(buffer + 6),
                     .destination = BytesOf(destination.sin6_addr),
                     .from = BytesOf(data.offender.sin6_addr),
                     .type = data.error.ee_type,
                     .code = data.error.ee_code,
                     .dataSize = uint16_t(length),
                     .receivedNs = data.receivedNs};
}

std::optional<Icmp6Answer> Icmp6Socket::ReadPacket() {
  if (packet_.empty()) packet_.resize(kPacketLength);
  uint8_t control[512];
  sockaddr_in6 from{};
  iovec part{packet_.data(), packet_.size()};
  msghdr message{&from, sizeof from, &part, 1, control, sizeof control, 0};
  const ssize_t length = recvmsg(fd_, &message, MSG_DONTWAIT);
  if (length < 0) return std::nullopt;
  const Control6 data = ParseControl6(message);
  // Both kinds hand over the ICMPv6 message alone; a datagram socket only our own replies.
  if (!raw_ && (size_t(length) < kEchoHeaderLength || packet_[0] != kEcho6Reply)) {
    return std::nullopt;
  }
  auto answer = DecodeIcmp6Message(packet_.data(), size_t(length), BytesOf(from.sin6_addr));
  if (answer) answer->receivedNs = data.receivedNs;
  return answer;
}

}  // namespace qv
