#include "platform/icmp.h"

#include <time.h>

#include <atomic>
#include <optional>

#include "platform/posix/icmp_socket.h"
#include "platform/posix/icmp_status.h"

namespace qv {

namespace {

int64_t MonotonicNs() { return ClockNs(CLOCK_MONOTONIC); }

// The reply's round trip from the kernel's receive stamp, so that a busy machine (a late
// wake-up of this thread) does not lengthen it; the thread's own reading when there is no
// stamp or the real-time clock jumped in between.
int64_t RoundTripNs(const IcmpAnswer& answer, const SendTime& sent, int64_t elapsedNs) {
  if (answer.receivedNs == 0) return elapsedNs;
  const int64_t stamped = answer.receivedNs - sent.realtimeNs;
  return stamped >= 0 && stamped <= elapsedNs ? stamped : elapsedNs;
}

// Each thread keeps its socket between requests (a probe worker sends one a second);
// answers to earlier requests that still come in are told apart by their sequence number.
IcmpSocket* ThreadSocket() {
  thread_local std::optional<IcmpSocket> socket;
  if (!socket) socket = IcmpSocket::Open();
  return socket ? &*socket : nullptr;
}

// One sequence number per request of the process, so that a late reply to an earlier request
// (or another thread's, which shares a raw socket's id) never passes for the current one.
uint16_t NextSequence() {
  static std::atomic<uint16_t> next{1};
  return next.fetch_add(1, std::memory_order_relaxed);
}

// A request to 0.0.0.0 goes to this host, and its reply comes from the address that answered
// (127.0.0.1, say): id and sequence number tell it apart then.
bool IsAbout(const IcmpAnswer& answer, const IcmpSocket& socket, uint16_t seq,
             uint32_t destination) {
  return answer.id == socket.id() && answer.seq == seq &&
         (answer.destination == destination || destination == 0);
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
                                     const SendTime& sent, int64_t waitNs, int wakeFd) {
  const int64_t startNs = sent.monotonicNs;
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
    return ReplyFrom(*answer, RoundTripNs(*answer, sent, elapsed));
  }
  return timedOut;
}

}  // namespace

EchoOutcome SendEcho(const EchoRequest& request, EchoReply& reply, const WakeEvent* cancel) {
  if (cancel != nullptr && cancel->IsSet()) return EchoOutcome::Cancelled;
  IcmpSocket* socket = ThreadSocket();
  if (!socket) return EchoOutcome::NoService;
  const uint16_t seq = NextSequence();
  SendTime sent;
  if (socket->Send(request.address, seq, request.ttl, request.payload, sent) != 0) {
    // The request never left, e.g. a local unreachable or prohibit route (EHOSTUNREACH,
    // EACCES); Windows reports such a failure as a general failure.
    reply = EchoReply{};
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

// A cancelled request leaves nothing pending: its thread's socket just skips a late answer.
void WaitForAbandonedEchoes() {}

}  // namespace qv
