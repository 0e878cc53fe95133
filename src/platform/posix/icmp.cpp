#include "platform/icmp.h"

#include <time.h>

#include <atomic>

#include "platform/posix/icmp_socket.h"
#include "platform/posix/icmp_status.h"

namespace qv {

namespace {

int64_t MonotonicNs() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return int64_t(now.tv_sec) * 1000000000 + now.tv_nsec;
}

// One sequence number per request of the process, so that a late reply to an earlier request
// (or another thread's, which shares a raw socket's id) never passes for the current one.
uint16_t NextSequence() {
  static std::atomic<uint16_t> next{1};
  return next.fetch_add(1, std::memory_order_relaxed);
}

bool IsAbout(const IcmpAnswer& answer, const IcmpSocket& socket, uint16_t seq,
             uint32_t destination) {
  return answer.id == socket.id() && answer.seq == seq && answer.destination == destination;
}

EchoReply ReplyFrom(const IcmpAnswer& answer, int64_t elapsedNs) {
  EchoReply reply;
  reply.address = answer.from;
  reply.status = StatusFromIcmp(answer.type, answer.code);
  reply.roundTripTime = uint32_t(elapsedNs / 1000000);  // whole ms, truncated
  reply.dataSize = answer.dataSize;
  reply.ttl = answer.ttl;
  reply.tos = answer.tos;
  return reply;
}

// Reads until an answer about this request arrives, the wait is over or `wakeFd` wakes it
// (nothing then). Whatever else the socket sees (other requests' replies, stale ones,
// duplicates) is skipped.
std::optional<EchoReply> AwaitAnswer(IcmpSocket& socket, uint16_t seq, uint32_t destination,
                                     int64_t startNs, int64_t waitNs, int wakeFd) {
  EchoReply timedOut;
  timedOut.status = ip_status::kReqTimedOut;
  for (int64_t elapsed = MonotonicNs() - startNs; elapsed < waitNs;
       elapsed = MonotonicNs() - startNs) {
    bool woken = false;
    const auto answer = socket.Receive(waitNs - elapsed, wakeFd, woken);
    if (woken) return std::nullopt;
    if (!answer || !IsAbout(*answer, socket, seq, destination)) continue;
    elapsed = MonotonicNs() - startNs;
    // A reply that comes after the wait is a time-out, even if poll woke a little late.
    if (elapsed >= waitNs) break;
    return ReplyFrom(*answer, elapsed);
  }
  return timedOut;
}

}  // namespace

EchoOutcome SendEcho(const EchoRequest& request, EchoReply& reply, const WakeEvent* cancel) {
  if (cancel != nullptr && cancel->IsSet()) return EchoOutcome::Cancelled;
  auto socket = IcmpSocket::Open();
  if (!socket) return EchoOutcome::NoService;
  const uint16_t seq = NextSequence();
  const int64_t startNs = MonotonicNs();
  if (socket->Send(request.address, seq, request.ttl, request.payload) != 0) {
    // The request never left, e.g. a local unreachable or prohibit route (EHOSTUNREACH,
    // EACCES); Windows reports such a failure as a general failure.
    reply = EchoReply{};
    reply.status = ip_status::kGeneralFailure;
    return EchoOutcome::Finished;
  }
  const int wakeFd = cancel != nullptr ? int(cancel->native()) : -1;
  const auto answer = AwaitAnswer(*socket, seq, request.address, startNs,
                                  int64_t(request.timeoutMs) * 1000000, wakeFd);
  if (!answer) return EchoOutcome::Cancelled;
  reply = *answer;
  return EchoOutcome::Finished;
}

// Cancelled requests close their socket at once; nothing stays pending.
void WaitForAbandonedEchoes() {}

}  // namespace qv
