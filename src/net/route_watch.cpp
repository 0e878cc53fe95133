/*
 * Runs the route watch. Start launches a thread that resolves the outer host, builds a
 * RouteWatchState and loops: it asks the state for the next probe, sends it over IPv4 or IPv6 and
 * hands the answer back. Every access to the state is under mutex_. Each step that can queue
 * events is followed by Deliver, which drains them to the listener under deliverMutex_, so calls
 * from the watch thread, NoteOuterProbe and Stop reach the listener one at a time. Stop ends the
 * loop and any wait, joins, places an open outage and delivers the last events.
 */
#include "net/route_watch.h"

#include <array>
#include <chrono>

#include "net/hop_row.h"
#include "platform/icmp.h"
#include "util/ipv6_text.h"

namespace qv {

int64_t WatchClockMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

RouteWatchServices SystemWatchServices(FamilyChoice family) {
  RouteWatchServices services;
  services.resolveAddress = SystemAddressResolver(family);
  return services;
}

RouteWatch::RouteWatch(RouteWatchListener& listener, RouteWatchServices services)
    : listener_(listener), services_(std::move(services)), data_(TraceData(kWatchDataSize)) {}

RouteWatch::~RouteWatch() { Stop(); }

void RouteWatch::Start(std::string host) {
  startMs_ = WatchClockMs();
  thread_ = std::jthread([this, host = std::move(host)] { Run(host); });
}

int64_t RouteWatch::runningMs() const {
  const int64_t end = stopMs_.load();
  // stopMs_ of 0 means still running, so the count goes up to now; after Stop it is frozen.
  return (end != 0 ? end : WatchClockMs()) - startMs_;
}

void RouteWatch::NoteOuterProbe(int32_t latencyMs, uint32_t waitMs) {
  // The send time is worked back from the end: an answered probe was sent latencyMs ago, a lost
  // one waitMs ago. A loss after a 1000 ms wait ending at 5000 was sent at 4000.
  const int64_t sendMs = WatchClockMs() - (latencyMs < 0 ? int64_t(waitMs) : latencyMs);
  {
    std::lock_guard guard(mutex_);
    // Until the host resolves there is no state, and outer probes are dropped.
    if (!state_) return;
    state_->NoteOuterProbe(sendMs, latencyMs < 0);
    nudged_ = true;  // a trace may be wanted at once
  }
  // Notified after the lock is released; WaitUntil rechecks nudged_ under the lock.
  wake_.notify_one();
  Deliver();
}

void RouteWatch::Stop() {
  stop_.Request();
  { std::lock_guard guard(mutex_); }  // a waiter has checked the stop or is waiting
  wake_.notify_one();
  // Stop without Start, or a second Stop, joins nothing and leaves the figures as they are.
  if (!thread_.joinable()) return;
  thread_.join();
  // Set after the join, so runningMs stops counting only once the thread is done.
  stopMs_ = WatchClockMs();
  {
    std::lock_guard guard(mutex_);
    if (!state_) return;
    state_->Finish(WatchClockMs());
  }
  Deliver();  // the state stays: its figures are the last ones shown
}

RouteFigures RouteWatch::Figures() const {
  std::lock_guard guard(mutex_);
  return state_ ? state_->CurrentFigures() : RouteFigures{};
}

std::optional<IpAddress> RouteWatch::Resolve(const std::string& host) {
  // Tries until an address is found, waiting kUnresolvedRetryMs between tries, and gives up on a
  // stop.
  while (!stop_.Requested()) {
    if (services_.resolveAddress) {
      if (auto address = ResolveAnyAddress(host, {}, services_.resolveAddress, &stop_.wake())) {
        return address;
      }
    } else if (auto v4 = ResolveHostAddress(host, {}, services_.resolve, &stop_.wake())) {
      IpAddress address;
      address.v4 = v4->address;
      address.text = v4->dotted;
      return address;
    }
    if (!stop_.WaitFor(std::chrono::milliseconds(kUnresolvedRetryMs))) break;
  }
  return std::nullopt;
}

bool RouteWatch::WaitUntil(int64_t wakeMs) {
  std::unique_lock lock(mutex_);
  // A wake time already past gives a zero wait; a nudge or a stop ends the wait early.
  const auto delay = std::chrono::milliseconds(std::max<int64_t>(wakeMs - WatchClockMs(), 0));
  wake_.wait_for(lock, delay, [this] { return nudged_ || stop_.Requested(); });
  // The nudge is used up here, so outer probes noted before this wake cause no further early wake.
  nudged_ = false;
  return !stop_.Requested();
}

void RouteWatch::Run(std::string host) {
  const std::optional<IpAddress> destination = Resolve(host);
  // Without an address the thread ends with no state and no event.
  if (!destination) return;
  const bool v6 = destination->family == IpFamily::V6;
  // Checked once, before any state exists. An IPv6 host on a system without ICMPv6 echo ends the
  // watch with a single unavailable note.
  if (v6 && services_.ipv6Problem && !services_.ipv6Problem().empty()) {
    return SayUnavailable(kRouteWatchNoIpv6Text);
  }
  {
    std::lock_guard guard(mutex_);
    // The text its answers come from: an IPv6 reply names no zone.
    state_.emplace(v6 ? Ipv6Text(destination->v6) : destination->text, WatchClockMs());
  }
  while (!stop_.Requested()) {
    std::optional<WatchProbe> probe;
    int64_t wakeMs = 0;
    {
      std::lock_guard guard(mutex_);
      // Next either returns a probe or sets wakeMs to when it next has work.
      probe = state_->Next(WatchClockMs(), wakeMs);
    }
    // Delivered even without a probe, since Next may have queued a minute event.
    Deliver();
    if (!probe) {
      if (!WaitUntil(wakeMs)) return;
      continue;
    }
    // A false SendOne ends the thread without Finish; Stop runs Finish later.
    if (!SendOne(*probe, *destination)) return;
  }
}

EchoOutcome RouteWatch::Echo4(const WatchProbe& probe, uint32_t destination,
                              WatchAnswer& answer) {
  EchoRequest request;
  request.address = destination;
  request.payload = data_;
  request.ttl = probe.ttl;
  request.timeoutMs = kWatchWaitMs;
  EchoReply reply;
  const EchoOutcome outcome = services_.prober(request, reply, stop_.wake());
  if (outcome == EchoOutcome::Finished && ReplyCameBack(reply)) {
    answer.answered = true;
    answer.from = DottedAddress(reply.address);
    // Only a success reply from the destination's own address counts as reaching it; any other
    // status from that address does not.
    answer.fromDestination = reply.address == destination && reply.status == ip_status::kSuccess;
    answer.roundTripMs = int32_t(reply.roundTripTime);
  }
  return outcome;
}

// A router's "hop limit exceeded" is its answer, as Time Exceeded is for IPv4.
EchoOutcome RouteWatch::Echo6(const WatchProbe& probe, const IpAddress& destination,
                              WatchAnswer& answer) {
  Echo6Request request;
  request.address = destination.v6;
  request.scopeId = destination.scopeId;
  request.payload = data_;
  request.hopLimit = probe.ttl;
  request.timeoutMs = kWatchWaitMs;
  Echo6Reply reply;
  const EchoOutcome outcome = services_.prober6(request, reply, stop_.wake());
  static constexpr std::array<uint8_t, 16> kNobody{};
  if (outcome == EchoOutcome::Finished && reply.status != ip_status::kReqTimedOut &&
      reply.address != kNobody) {
    answer.answered = true;
    answer.from = Ipv6Text(reply.address);
    answer.fromDestination =
        reply.address == destination.v6 && reply.status == ip_status::kSuccess;
    answer.roundTripMs = int32_t(reply.roundTripTime);
  }
  return outcome;
}

bool RouteWatch::SendOne(const WatchProbe& probe, const IpAddress& destination) {
  const bool v6 = destination.family == IpFamily::V6;
  WatchAnswer answer;
  const int64_t sendMs = WatchClockMs();
  const EchoOutcome outcome =
      v6 ? Echo6(probe, destination, answer) : Echo4(probe, destination.v4, answer);
  // A probe cut off by a stop records nothing, and the loop's stop check then ends the thread.
  if (outcome == EchoOutcome::Cancelled) return true;
  // IPv4 echo was checked before the session started; IPv6 echo may be missing alone.
  if (v6 && outcome == EchoOutcome::NoService) {
    SayUnavailable(kRouteWatchNoIpv6Text);
    return false;
  }
  if (outcome == EchoOutcome::Finished) ++probesSent_;  // NoService: nothing left the machine
  // No ICMP service is a failure of this machine, not of the route: counted as no answer.
  {
    std::lock_guard guard(mutex_);
    // The send time is taken before the echo and the end time after it, so the state sees the
    // whole wait.
    state_->Done(probe, sendMs, WatchClockMs(), answer);
  }
  Deliver();
  // Without an ICMP service the loop would spin: wait as long as a probe would have.
  if (outcome == EchoOutcome::NoService) stop_.WaitFor(std::chrono::milliseconds(kWatchWaitMs));
  return true;
}

void RouteWatch::SayUnavailable(std::string_view text) {
  std::lock_guard order(deliverMutex_);
  listener_.OnRouteUnavailable(text);
}

void RouteWatch::Deliver() {
  std::lock_guard order(deliverMutex_);
  std::vector<RouteEvent> events;
  {
    std::lock_guard guard(mutex_);
    if (state_) events = state_->TakeEvents();
  }
  for (const RouteEvent& event : events) listener_.OnRouteEvent(event);
}

}  // namespace qv
