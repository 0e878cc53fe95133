// ICMPv6 echo: the IPv6 twin of icmp.cpp, with the same waits and the same matching.
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <optional>

#include "platform/icmp.h"
#include "platform/posix/icmp6_socket.h"

namespace qv {
namespace {

Icmp6Socket* ThreadSocket6() {
  thread_local std::optional<Icmp6Socket> socket;
  int error = 0;
  if (!socket) socket = Icmp6Socket::Open(error);
  return socket ? &*socket : nullptr;
}

uint16_t NextSequence6() {
  static std::atomic<uint16_t> next{1};
  return next.fetch_add(1, std::memory_order_relaxed);
}

// A request to :: goes to this host; its reply comes from the address that answered.
bool IsAbout(const Icmp6Answer& answer, const Icmp6Socket& socket, uint16_t seq,
             const std::array<uint8_t, 16>& destination) {
  static constexpr std::array<uint8_t, 16> kUnspecified{};
  return answer.id == socket.id() && answer.seq == seq &&
         (answer.destination == destination || destination == kUnspecified);
}

int64_t RoundTripNs(const Icmp6Answer& answer, const SendTime& sent, int64_t elapsedNs) {
  if (answer.receivedNs == 0) return elapsedNs;
  const int64_t stamped = answer.receivedNs - sent.realtimeNs;
  return stamped >= 0 && stamped <= elapsedNs ? stamped : elapsedNs;
}

Echo6Reply ReplyFrom(const Icmp6Answer& answer, int64_t elapsedNs) {
  Echo6Reply reply;
  reply.address = answer.from;
  reply.status = StatusFromIcmp6(answer.type, answer.code);
  reply.roundTripTime = uint32_t(elapsedNs / 1000000);
  reply.dataSize = answer.dataSize;
  return reply;
}

std::optional<Echo6Reply> AwaitAnswer(Icmp6Socket& socket, uint16_t seq,
                                      const std::array<uint8_t, 16>& destination,
                                      const SendTime& sent, int64_t waitNs, int wakeFd) {
  const int64_t startNs = sent.monotonicNs;
  Echo6Reply timedOut;
  timedOut.status = ip_status::kReqTimedOut;
  for (int64_t elapsed = ClockNs(CLOCK_MONOTONIC) - startNs; elapsed < waitNs;
       elapsed = ClockNs(CLOCK_MONOTONIC) - startNs) {
    bool woken = false;
    const auto answer = socket.Receive(waitNs - elapsed, wakeFd, woken);
    if (woken) return std::nullopt;
    if (!answer || !IsAbout(*answer, socket, seq, destination)) continue;
    elapsed = ClockNs(CLOCK_MONOTONIC) - startNs;
    if (elapsed >= waitNs) break;
    return ReplyFrom(*answer, RoundTripNs(*answer, sent, elapsed));
  }
  return timedOut;
}

// The kernel lists every IPv6 address it holds here; a system without IPv6 has no file or
// an empty one.
bool SystemHasIpv6() {
  std::ifstream addresses("/proc/net/if_inet6");
  std::string line;
  return addresses && std::getline(addresses, line) && !line.empty();
}

}  // namespace

EchoOutcome SendEcho6(const Echo6Request& request, Echo6Reply& reply, const WakeEvent* cancel) {
  if (cancel != nullptr && cancel->IsSet()) return EchoOutcome::Cancelled;
  Icmp6Socket* socket = ThreadSocket6();
  if (!socket) return EchoOutcome::NoService;
  const uint16_t seq = NextSequence6();
  SendTime sent;
  if (socket->Send(request, seq, sent) != 0) {
    reply = Echo6Reply{};
    reply.status = ip_status::kGeneralFailure;
    return EchoOutcome::Finished;
  }
  const int wakeFd = cancel != nullptr ? int(cancel->native()) : -1;
  const auto answer = AwaitAnswer(*socket, seq, request.address, sent,
                                  int64_t(request.timeoutMs) * 1000000, wakeFd);
  if (!answer) return EchoOutcome::Cancelled;
  reply = *answer;
  return EchoOutcome::Finished;
}

std::string Icmp6UnavailableReason() {
  int error = 0;
  const bool opens = Icmp6Socket::Open(error).has_value();
  if (error == EAFNOSUPPORT || !SystemHasIpv6()) {
    return "IPv6 is not available on this system (no IPv6 addresses, or IPv6 is turned off)";
  }
  if (opens) return {};
  return std::string("cannot open an ICMPv6 socket: ") + std::strerror(error) +
         "\nRun as root, give the program the capability (setcap cap_net_raw+ep quorvane),\n"
         "or allow your group to send pings: sysctl net.ipv4.ping_group_range=\"0 <gid>\".";
}

}  // namespace qv
