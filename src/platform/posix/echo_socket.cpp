#include "platform/posix/echo_socket.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <random>

#include "platform/posix/icmp6_socket.h"
#include "platform/posix/icmp_socket.h"

namespace qv {

namespace {

constexpr size_t kPacketLength = 65536;  // the largest IP packet, so nothing is cut short
constexpr size_t kEchoHeaderBytes = 8;

// A raw socket chooses its own echo id, and every raw socket of the namespace sees every
// reply, so the id is drawn at random once per process and family (pids repeat across PID
// namespaces). Threads of one process share it and are told apart by the sequence number.
template <class Family>
uint16_t RawEchoId() {
  static const uint16_t id =
      uint16_t(std::random_device{}() ^ uint32_t(getpid()) ^ Family::kRawIdSalt);
  return id;
}

// The sender's address of an extended error: an IPv4 or an IPv6 socket address after it.
void CopyOffender(const cmsghdr* c, size_t length, ControlData& data) {
  const auto* error = reinterpret_cast<const sock_extended_err*>(CMSG_DATA(c));
  std::memcpy(&data.error, error, sizeof data.error);
  std::memcpy(&data.offender, SO_EE_OFFENDER(error), length);
  data.hasError = true;
}

ControlData ParseControl(msghdr& message) {
  ControlData data;
  for (cmsghdr* c = CMSG_FIRSTHDR(&message); c; c = CMSG_NXTHDR(&message, c)) {
    if (c->cmsg_level == SOL_SOCKET && c->cmsg_type == SCM_TIMESTAMPNS) {
      timespec stamp;
      std::memcpy(&stamp, CMSG_DATA(c), sizeof stamp);
      data.receivedNs = int64_t(stamp.tv_sec) * 1000000000 + stamp.tv_nsec;
    } else if (c->cmsg_level == IPPROTO_IP && c->cmsg_type == IP_TTL) {
      int ttl;
      std::memcpy(&ttl, CMSG_DATA(c), sizeof ttl);
      data.ttl = uint8_t(ttl);
    } else if (c->cmsg_level == IPPROTO_IP && c->cmsg_type == IP_TOS) {
      data.tos = *CMSG_DATA(c);
    } else if (c->cmsg_level == IPPROTO_IP && c->cmsg_type == IP_RECVERR) {
      CopyOffender(c, sizeof(sockaddr_in), data);
    } else if (c->cmsg_level == IPPROTO_IPV6 && c->cmsg_type == IPV6_RECVERR) {
      CopyOffender(c, sizeof(sockaddr_in6), data);
    }
  }
  return data;
}

}  // namespace

void SetOption(int fd, int level, int name, int value) {
  setsockopt(fd, level, name, &value, sizeof value);
}

template <class Family>
std::optional<EchoSocket<Family>> EchoSocket<Family>::Open(int& error) {
  if (auto socket = OpenDatagram()) return socket;
  error = errno;
  if (auto socket = OpenRaw()) return socket;
  // The datagram socket's errno says more when both fail for want of the family
  // (EAFNOSUPPORT).
  if (errno != EAFNOSUPPORT) error = errno;
  return std::nullopt;
}

template <class Family>
std::optional<EchoSocket<Family>> EchoSocket<Family>::OpenDatagram() {
  const int fd = socket(Family::kDomain, SOCK_DGRAM | SOCK_CLOEXEC, Family::kProtocol);
  if (fd < 0) return std::nullopt;
  EchoSocket owner(fd, false, 0);
  // Errors about our requests go to the error queue, with the router as offender.
  Family::EnableDatagramOptions(fd);
  // The receive time from the kernel, so that a busy machine does not lengthen the RTT.
  SetOption(fd, SOL_SOCKET, SO_TIMESTAMPNS, 1);
  // The kernel gives the socket a free "port" and writes it as the id of every request.
  typename Family::SocketAddress local = Family::Any();
  socklen_t length = sizeof local;
  if (bind(fd, reinterpret_cast<sockaddr*>(&local), length) != 0 ||
      getsockname(fd, reinterpret_cast<sockaddr*>(&local), &length) != 0) {
    return std::nullopt;
  }
  owner.id_ = Family::PortOf(local);
  return owner;
}

template <class Family>
std::optional<EchoSocket<Family>> EchoSocket<Family>::OpenRaw() {
  const int fd = socket(Family::kDomain, SOCK_RAW | SOCK_CLOEXEC, Family::kProtocol);
  if (fd < 0) return std::nullopt;
  Family::FilterRaw(fd);
  SetOption(fd, SOL_SOCKET, SO_TIMESTAMPNS, 1);
  return EchoSocket(fd, true, RawEchoId<Family>());
}

template <class Family>
EchoSocket<Family>::EchoSocket(EchoSocket&& other) noexcept
    : fd_(other.fd_), raw_(other.raw_), id_(other.id_), hopLimit_(other.hopLimit_) {
  other.fd_ = -1;
}

template <class Family>
EchoSocket<Family>& EchoSocket<Family>::operator=(EchoSocket&& other) noexcept {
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

template <class Family>
EchoSocket<Family>::~EchoSocket() {
  if (fd_ >= 0) close(fd_);
}

template <class Family>
int EchoSocket<Family>::Send(const Request& request, uint16_t seq, SendTime& sent) {
  // A datagram socket writes its own id (and the checksum) over ours.
  const std::vector<uint8_t> packet = Family::RequestPacket(id_, seq, request.payload);
  // The socket serves many requests: a hop limit stays set until another one (0: the
  // system's default, which -1 restores) is asked for.
  const uint8_t hopLimit = Family::HopLimit(request);
  if (hopLimit != hopLimit_) {
    SetOption(fd_, Family::kHopLevel, Family::kHopOption, hopLimit == 0 ? -1 : hopLimit);
    hopLimit_ = hopLimit;
  }
  const typename Family::SocketAddress to = Family::Destination(request);
  // As late as possible: a thread preempted between the stamp and the send would otherwise
  // add the delay to the round trip.
  sent = {ClockNs(CLOCK_MONOTONIC), ClockNs(CLOCK_REALTIME)};
  const ssize_t length = sendto(fd_, packet.data(), packet.size(), 0,
                                reinterpret_cast<const sockaddr*>(&to), sizeof to);
  return length < 0 ? errno : 0;
}

template <class Family>
auto EchoSocket<Family>::Receive(int64_t waitNs, int wakeFd, bool& woken) -> std::optional<Answer> {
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
template <class Family>
auto EchoSocket<Family>::ReadErrorQueue() -> std::optional<Answer> {
  uint8_t buffer[kEchoHeaderBytes + 64];
  uint8_t control[512];
  typename Family::SocketAddress destination{};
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
  if (!data.hasError || data.error.ee_origin != Family::kErrorOrigin ||
      size_t(length) < kEchoHeaderBytes) {
    return std::nullopt;
  }
  return Family::ErrorAnswer(buffer, size_t(length), destination, data);
}

template <class Family>
auto EchoSocket<Family>::ReadPacket() -> std::optional<Answer> {
  // Kept for the socket's life: a worker reads a packet a second, and 64 KiB zeroed anew
  // each time cost more than the rest of the read.
  if (packet_.empty()) packet_.resize(kPacketLength);
  uint8_t control[512];
  typename Family::SocketAddress from{};
  iovec part{packet_.data(), packet_.size()};
  msghdr message{&from, sizeof from, &part, 1, control, sizeof control, 0};
  // A datagram socket may report a queued error here once as errno; the queue still has it.
  const ssize_t length = recvmsg(fd_, &message, MSG_DONTWAIT);
  if (length < 0) return std::nullopt;
  return Family::PacketAnswer(packet_.data(), size_t(length), raw_, from, ParseControl(message));
}

template class EchoSocket<Icmp4>;
template class EchoSocket<Icmp6>;

}  // namespace qv
