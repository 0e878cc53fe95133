// One echo request and the wait for what comes back about it, for either family: the part of
// SendEcho and SendEcho6 that is the same. The family adds `Reply` and
// `ReplyFrom(answer, roundTripNs)` to what the socket needs.
#pragma once

#include <time.h>

#include <atomic>
#include <optional>

#include "platform/icmp.h"
#include "platform/posix/echo_socket.h"

namespace qv::echo {

// The reply's round trip from the kernel's receive stamp, so that a busy machine (a late
// wake-up of this thread) does not lengthen it; the thread's own reading when there is no
// stamp or the real-time clock jumped in between.
template <class Answer>
int64_t RoundTripNs(const Answer& answer, const SendTime& sent, int64_t elapsedNs) {
  if (answer.receivedNs == 0) return elapsedNs;
  const int64_t stamped = answer.receivedNs - sent.realtimeNs;
  return stamped >= 0 && stamped <= elapsedNs ? stamped : elapsedNs;
}

// Each thread keeps its socket between requests (a probe worker sends one a second);
// answers to earlier requests that still come in are told apart by their sequence number.
template <class Family>
EchoSocket<Family>* ThreadSocket() {
  thread_local std::optional<EchoSocket<Family>> socket;
  int error = 0;
  if (!socket) socket = EchoSocket<Family>::Open(error);
  return socket ? &*socket : nullptr;
}

// One sequence number per request of the process and family, so that a late reply to an
// earlier request (or another thread's, which shares a raw socket's id) never passes for the
// current one.
template <class Family>
uint16_t NextSequence() {
  static std::atomic<uint16_t> next{1};
  return next.fetch_add(1, std::memory_order_relaxed);
}

// A request to the unspecified address (0.0.0.0, ::) goes to this host, and its reply comes
// from the address that answered (127.0.0.1, say): id and sequence number tell it apart then.
template <class Family, class Address>
bool IsAbout(const typename Family::Answer& answer, const EchoSocket<Family>& socket, uint16_t seq,
             const Address& destination) {
  return answer.id == socket.id() && answer.seq == seq &&
         (answer.destination == destination || destination == Address{});
}

// Reads until an answer about this request arrives, the wait is over or `wakeFd` wakes it
// (nothing then). Whatever else the socket sees (other requests' replies, stale ones,
// duplicates) is skipped.
template <class Family, class Address>
std::optional<typename Family::Reply> AwaitAnswer(EchoSocket<Family>& socket, uint16_t seq,
                                                  const Address& destination, const SendTime& sent,
                                                  int64_t waitNs, int wakeFd) {
  const int64_t startNs = sent.monotonicNs;
  typename Family::Reply timedOut;
  timedOut.status = ip_status::kReqTimedOut;
  for (int64_t elapsed = ClockNs(CLOCK_MONOTONIC) - startNs; elapsed < waitNs;
       elapsed = ClockNs(CLOCK_MONOTONIC) - startNs) {
    bool woken = false;
    const auto answer = socket.Receive(waitNs - elapsed, wakeFd, woken);
    if (woken) return std::nullopt;
    if (!answer || !IsAbout(*answer, socket, seq, destination)) continue;
    elapsed = ClockNs(CLOCK_MONOTONIC) - startNs;
    // A reply that comes after the wait is a time-out, even if poll woke a little late.
    if (elapsed >= waitNs) break;
    return Family::ReplyFrom(*answer, RoundTripNs(*answer, sent, elapsed));
  }
  return timedOut;
}

template <class Family>
EchoOutcome Exchange(const typename Family::Request& request, typename Family::Reply& reply,
                     const WakeEvent* cancel) {
  if (cancel != nullptr && cancel->IsSet()) return EchoOutcome::Cancelled;
  EchoSocket<Family>* socket = ThreadSocket<Family>();
  if (!socket) return EchoOutcome::NoService;
  const uint16_t seq = NextSequence<Family>();
  SendTime sent;
  if (socket->Send(request, seq, sent) != 0) {
    // The request never left, e.g. a local unreachable or prohibit route (EHOSTUNREACH,
    // EACCES); Windows reports such a failure as a general failure.
    reply = typename Family::Reply{};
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

}  // namespace qv::echo
