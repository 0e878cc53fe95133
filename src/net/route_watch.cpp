#include "net/route_watch.h"

#include <chrono>

#include "net/hop_row.h"
#include "platform/icmp.h"

namespace qv {

int64_t WatchClockMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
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
  return (end != 0 ? end : WatchClockMs()) - startMs_;
}

void RouteWatch::NoteOuterProbe(int32_t latencyMs, uint32_t waitMs) {
  const int64_t sendMs = WatchClockMs() - (latencyMs < 0 ? int64_t(waitMs) : latencyMs);
  {
    std::lock_guard guard(mutex_);
    if (!state_) return;
    state_->NoteOuterProbe(sendMs, latencyMs < 0);
    nudged_ = true;  // a trace may be wanted at once
  }
  wake_.notify_one();
  Deliver();
}

void RouteWatch::Stop() {
  stop_.Request();
  { std::lock_guard guard(mutex_); }  // a waiter has checked the stop or is waiting
  wake_.notify_one();
  if (!thread_.joinable()) return;
  thread_.join();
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

std::optional<Ipv4Address> RouteWatch::Resolve(const std::string& host) {
  while (!stop_.Requested()) {
    if (auto address = ResolveHostAddress(host, {}, services_.resolve, &stop_.wake())) {
      return address;
    }
    if (!stop_.WaitFor(std::chrono::milliseconds(kUnresolvedRetryMs))) break;
  }
  return std::nullopt;
}

bool RouteWatch::WaitUntil(int64_t wakeMs) {
  std::unique_lock lock(mutex_);
  const auto delay = std::chrono::milliseconds(std::max<int64_t>(wakeMs - WatchClockMs(), 0));
  wake_.wait_for(lock, delay, [this] { return nudged_ || stop_.Requested(); });
  nudged_ = false;
  return !stop_.Requested();
}

void RouteWatch::Run(std::string host) {
  const std::optional<Ipv4Address> destination = Resolve(host);
  if (!destination) return;
  {
    std::lock_guard guard(mutex_);
    state_.emplace(destination->dotted, WatchClockMs());
  }
  while (!stop_.Requested()) {
    std::optional<WatchProbe> probe;
    int64_t wakeMs = 0;
    {
      std::lock_guard guard(mutex_);
      probe = state_->Next(WatchClockMs(), wakeMs);
    }
    Deliver();
    if (!probe) {
      if (!WaitUntil(wakeMs)) return;
      continue;
    }
    SendOne(*probe, destination->address);
  }
}

void RouteWatch::SendOne(const WatchProbe& probe, uint32_t destination) {
  EchoRequest request;
  request.address = destination;
  request.payload = data_;
  request.ttl = probe.ttl;
  request.timeoutMs = kWatchWaitMs;
  EchoReply reply;
  const int64_t sendMs = WatchClockMs();
  const EchoOutcome outcome = services_.prober(request, reply, stop_.wake());
  if (outcome == EchoOutcome::Cancelled) return;
  if (outcome == EchoOutcome::Finished) ++probesSent_;  // NoService: nothing left the machine
  WatchAnswer answer;
  // No ICMP service is a failure of this machine, not of the route: counted as no answer.
  if (outcome == EchoOutcome::Finished && ReplyCameBack(reply)) {
    answer.answered = true;
    answer.from = DottedAddress(reply.address);
    answer.fromDestination = reply.address == destination && reply.status == ip_status::kSuccess;
    answer.roundTripMs = int32_t(reply.roundTripTime);
  }
  {
    std::lock_guard guard(mutex_);
    state_->Done(probe, sendMs, WatchClockMs(), answer);
  }
  Deliver();
  // Without an ICMP service the loop would spin: wait as long as a probe would have.
  if (outcome == EchoOutcome::NoService) stop_.WaitFor(std::chrono::milliseconds(kWatchWaitMs));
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
