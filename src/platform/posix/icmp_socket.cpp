#include "platform/posix/icmp_socket.h"

#include <arpa/inet.h>
#include <linux/errqueue.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <random>
#include <vector>

#include "platform/posix/icmp_packet.h"

#ifndef ICMP_FILTER  // from <linux/icmp.h>, which clashes with the glibc headers
#define ICMP_FILTER 1
#endif

namespace qv {

namespace {

constexpr size_t kPacketLength = 65536;  // the largest IP packet, so nothing is cut short

// A raw socket chooses its own echo id, and every raw socket of the namespace sees every
// reply, so the id is drawn at random once per process (pids repeat across PID namespaces).
// Threads of one process share it and are told apart by the sequence number.
uint16_t RawEchoId() {
  static const uint16_t id = uint16_t(std::random_device{}() ^ uint32_t(getpid()));
  return id;
}

void SetOption(int fd, int level, int name, int value) {
  setsockopt(fd, level, name, &value, sizeof value);
}

// The TTL and TOS of a received packet, and the extended error of an error-queue entry.
struct ControlData {
  uint8_t ttl = 0;
  uint8_t tos = 0;
  sock_extended_err error{};
  sockaddr_in offender{};
  bool hasError = false;
  int64_t receivedNs = 0;
};

ControlData ParseControl(msghdr& message) {
  ControlData data;
  for (cmsghdr* c = CMSG_FIRSTHDR(&message); c; c = CMSG_NXTHDR(&message, c)) {
    if (c->cmsg_level == SOL_SOCKET && c->cmsg_type == SCM_TIMESTAMPNS) {
      timespec stamp;
      std::memcpy(&stamp, CMSG_DATA(c), sizeof stamp);
      data.receivedNs = int64_t(stamp.tv_sec) * 1000000000 + stamp.tv_nsec;
    }
    if (c->cmsg_level != IPPROTO_IP) continue;
    if (c->cmsg_type == IP_TTL) {
      int ttl;
      std::memcpy(&ttl, CMSG_DATA(c), sizeof ttl);
      data.ttl = uint8_t(ttl);
    } else if (c->cmsg_type == IP_TOS) {
      data.tos = *CMSG_DATA(c);
    } else if (c->cmsg_type == IP_RECVERR) {
      auto* error = reinterpret_cast<sock_extended_err*>(CMSG_DATA(c));
      std::memcpy(&data.error, error, sizeof data.error);
      std::memcpy(&data.offender, SO_EE_OFFENDER(error), sizeof data.offender);
      data.hasError = true;
    }
  }
  return data;
}

}  // namespace

std::optional<IcmpSocket> IcmpSocket::Open() {
  if (auto socket = OpenDatagram()) return socket;
  return OpenRaw();
}

std::optional<IcmpSocket> IcmpSocket::OpenDatagram() {
  const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_ICMP);
  if (fd < 0) return std::nullopt;
  IcmpSocket owner(fd, false, 0);
  // Errors about our requests go to the error queue, with the router as offender.
  SetOption(fd, IPPROTO_IP, IP_RECVERR, 1);
  SetOption(fd, IPPROTO_IP, IP_RECVTTL, 1);
  SetOption(fd, IPPROTO_IP, IP_RECVTOS, 1);
  // The receive time from the kernel, so that a busy machine does not lengthen the RTT.
  SetOption(fd, SOL_SOCKET, SO_TIMESTAMPNS, 1);
  // The kernel gives the socket a free "port" and writes it as the id of every request.
  sockaddr_in local{};
  local.sin_family = AF_INET;
  socklen_t length = sizeof local;
  if (bind(fd, reinterpret_cast<sockaddr*>(&local), length) != 0 ||
      getsockname(fd, reinterpret_cast<sockaddr*>(&local), &length) != 0) {
    return std::nullopt;
  }
  owner.id_ = ntohs(local.sin_port);
  return owner;
}

std::optional<IcmpSocket> IcmpSocket::OpenRaw() {
  const int fd = socket(AF_INET, SOCK_RAW | SOCK_CLOEXEC, IPPROTO_ICMP);
  if (fd < 0) return std::nullopt;
  // Let through echo replies and the errors that can quote a request; drop the rest, such as
  // our own requests seen on loopback.
  const uint32_t blocked = ~(1u << 0 | 1u << 3 | 1u << 4 | 1u << 11 | 1u << 12);
  setsockopt(fd, SOL_RAW, ICMP_FILTER, &blocked, sizeof blocked);
  SetOption(fd, SOL_SOCKET, SO_TIMESTAMPNS, 1);
  return IcmpSocket(fd, true, RawEchoId());
}

IcmpSocket::IcmpSocket(IcmpSocket&& other) noexcept
    : fd_(other.fd_), raw_(other.raw_), id_(other.id_), ttl_(other.ttl_) {
  other.fd_ = -1;
}

IcmpSocket& IcmpSocket::operator=(IcmpSocket&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) close(fd_);
    fd_ = other.fd_;
    raw_ = other.raw_;
    id_ = other.id_;
    ttl_ = other.ttl_;
    other.fd_ = -1;
  }
  return *this;
}

IcmpSocket::~IcmpSocket() {
  if (fd_ >= 0) close(fd_);
}

int IcmpSocket::Send(uint32_t address, uint16_t seq, uint8_t ttl, std::string_view payload,
                     SendTime& sent) {
  // A datagram socket writes its own id and checksum over ours.
  const std::vector<uint8_t> packet = EchoRequestPacket(id_, seq, payload);
  // The socket serves many requests: a TTL stays set until another one (0: the system's
  // default, which -1 restores) is asked for.
  if (ttl != ttl_) {
    SetOption(fd_, IPPROTO_IP, IP_TTL, ttl == 0 ? -1 : ttl);
    ttl_ = ttl;
  }
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_addr.s_addr = address;
  // As late as possible: a thread preempted between the stamp and the send would otherwise
  // add the delay to the round trip.
  sent = {ClockNs(CLOCK_MONOTONIC), ClockNs(CLOCK_REALTIME)};
  const ssize_t length = sendto(fd_, packet.data(), packet.size(), 0,
                                reinterpret_cast<const sockaddr*>(&to), sizeof to);
  return length < 0 ? errno : 0;
}

std::optional<IcmpAnswer> IcmpSocket::Receive(int64_t waitNs, int wakeFd, bool& woken) {
  if (waitNs < 0) waitNs = 0;
  const timespec wait{time_t(waitNs / 1000000000), long(waitNs % 1000000000)};
  pollfd fds[2] = {{fd_, POLLIN, 0}, {wakeFd, POLLIN, 0}};
  if (ppoll(fds, wakeFd >= 0 ? 2 : 1, &wait, nullptr) <= 0) return std::nullopt;
  if (fds[1].revents & POLLIN) {
    woken = true;
    return std::nullopt;
  }
  const pollfd& p = fds[0];
  if (p.revents & POLLERR) {
    if (auto answer = ReadErrorQueue()) return answer;
  }
  if (p.revents & POLLIN) return ReadPacket();
  return std::nullopt;
}

// Datagram sockets only: the kernel queues the ICMP errors that quote our id here; the data
// is our own request as sent, and msg_name its destination.
std::optional<IcmpAnswer> IcmpSocket::ReadErrorQueue() {
  uint8_t buffer[kEchoHeaderLength + 64];
  uint8_t control[512];
  sockaddr_in destination{};
  iovec part{buffer, sizeof buffer};
  msghdr message{&destination, sizeof destination, &part, 1, control, sizeof control, 0};
  const ssize_t length = recvmsg(fd_, &message, MSG_ERRQUEUE | MSG_DONTWAIT);
  if (length < 0) {
    // A pending socket error without a queue entry would keep poll waking; clear it.
    int error = 0;
    socklen_t size = sizeof error;
    getsockopt(fd_, SOL_SOCKET, SO_ERROR, &error, &size);
    return std::nullopt;
  }
  const ControlData data = ParseControl(message);
  if (!data.hasError || data.error.ee_origin != SO_EE_ORIGIN_ICMP ||
      size_t(length) < kEchoHeaderLength) {
    return std::nullopt;
  }
  return IcmpAnswer{.id = Read16(buffer + 4),
                    .seq = Read16(buffer + 6),
                    .destination = destination.sin_addr.s_addr,
                    .from = data.offender.sin_addr.s_addr,
                    .type = data.error.ee_type,
                    .code = data.error.ee_code,
                    .ttl = data.ttl,
                    .tos = data.tos,
                    .dataSize = uint16_t(length)};
}

std::optional<IcmpAnswer> IcmpSocket::ReadPacket() {
  // Kept for the socket's life: a worker reads a packet a second, and 64 KiB zeroed anew
  // each time cost more than the rest of the read.
  if (packet_.empty()) packet_.resize(kPacketLength);
  std::vector<uint8_t>& buffer = packet_;
  uint8_t control[512];
  sockaddr_in from{};
  iovec part{buffer.data(), buffer.size()};
  msghdr message{&from, sizeof from, &part, 1, control, sizeof control, 0};
  // A datagram socket may report a queued error here once as errno; the queue still has it.
  const ssize_t length = recvmsg(fd_, &message, MSG_DONTWAIT);
  if (length < 0) return std::nullopt;
  const ControlData data = ParseControl(message);
  if (raw_) {
    auto answer = DecodeRawPacket(buffer.data(), size_t(length));
    if (answer) answer->receivedNs = data.receivedNs;
    return answer;
  }
  // Datagram: the ICMP message alone, already checked and matched to our id by the kernel.
  if (size_t(length) < kEchoHeaderLength || buffer[0] != kEchoReply) return std::nullopt;
  return IcmpAnswer{.id = Read16(buffer.data() + 4),
                    .seq = Read16(buffer.data() + 6),
                    .destination = from.sin_addr.s_addr,
                    .from = from.sin_addr.s_addr,
                    .ttl = data.ttl,
                    .tos = data.tos,
                    .dataSize = uint16_t(size_t(length) - kEchoHeaderLength),
                    .receivedNs = data.receivedNs};
}

}  // namespace qv
