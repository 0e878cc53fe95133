// The route watch's thread with a scripted prober and resolver: it finds the route, places
// an outage fed from another thread, never sends to a host that did not resolve, and a stop
// ends a probe's wait.
#include "net/route_watch.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "net/scripted_trace.h"

namespace qv {
namespace {

using test::Answer;
using test::Router;

class Recorder : public RouteWatchListener {
 public:
  void OnRouteEvent(const RouteEvent& event) override {
    std::lock_guard guard(mutex_);
    events_.push_back(event);
    changed_.notify_all();
  }
  // Waits (generously: a busy machine) until an event of `kind` has come.
  bool WaitFor(RouteEventKind kind) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, std::chrono::seconds(60), [&] {
      for (const RouteEvent& e : events_) {
        if (e.kind == kind) return true;
      }
      return false;
    });
  }
  std::vector<RouteEvent> Events() {
    std::lock_guard guard(mutex_);
    return events_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<RouteEvent> events_;
};

HostResolver Resolves(bool ok) {
  return [ok](std::string_view, const WakeEvent*) -> std::optional<Ipv4Address> {
    if (!ok) return std::nullopt;
    return Ipv4Address{test::kDestination, test::kDestinationText};
  };
}

TEST(RouteWatch, FindsTheRouteAndStops) {
  Recorder recorder;
  std::atomic<int> sent{0};
  RouteWatchServices services;
  services.resolve = Resolves(true);
  services.prober = [&](const EchoRequest& request, EchoReply& reply, const WakeEvent&) {
    ++sent;
    EXPECT_EQ(request.address, test::kDestination);
    reply = request.ttl <= 2 ? Answer(Router(request.ttl), ip_status::kTtlExpiredTransit, 1)
                             : Answer(test::kDestination, ip_status::kSuccess, 2);
    return EchoOutcome::Finished;
  };
  RouteWatch watch(recorder, services);
  watch.Start("dest.test");
  ASSERT_TRUE(recorder.WaitFor(RouteEventKind::RouteFound));
  watch.Stop();
  const RouteFigures figures = watch.Figures();
  ASSERT_EQ(figures.hops.size(), 3u);
  EXPECT_EQ(figures.hops[0].address, "10.0.0.1");
  EXPECT_EQ(figures.hops[2].address, test::kDestinationText);
  EXPECT_EQ(uint64_t(sent.load()), watch.probesSent());
}

TEST(RouteWatch, AnUnresolvedHostIsNeverProbed) {
  Recorder recorder;
  std::atomic<int> sent{0};
  RouteWatchServices services;
  services.resolve = Resolves(false);
  services.prober = [&](const EchoRequest&, EchoReply&, const WakeEvent&) {
    ++sent;
    return EchoOutcome::Finished;
  };
  RouteWatch watch(recorder, services);
  watch.Start("nosuch.test");
  watch.Stop();  // ends the wait for the next lookup at once
  EXPECT_EQ(sent.load(), 0);
  EXPECT_TRUE(recorder.Events().empty());
}

TEST(RouteWatch, AStopEndsAProbesWaitAndPlacesTheOpenOutage) {
  Recorder recorder;
  std::atomic<bool> silent{false};
  std::atomic<bool> waiting{false};
  RouteWatchServices services;
  services.resolve = Resolves(true);
  services.prober = [&](const EchoRequest& request, EchoReply& reply, const WakeEvent& cancel) {
    if (silent && request.ttl >= 2) {
      waiting = true;
      cancel.WaitFor(std::chrono::hours(1));  // a lost probe that only the stop ends
      return EchoOutcome::Cancelled;
    }
    reply = request.ttl <= 2 ? Answer(Router(request.ttl), ip_status::kTtlExpiredTransit, 1)
                             : Answer(test::kDestination, ip_status::kSuccess, 2);
    return EchoOutcome::Finished;
  };
  RouteWatch watch(recorder, services);
  watch.Start("dest.test");
  ASSERT_TRUE(recorder.WaitFor(RouteEventKind::RouteFound));
  silent = true;
  // The outer worker's thread: three lost probes, the outage still open at the stop.
  std::thread outer([&] {
    for (int i = 0; i < 3; ++i) watch.NoteOuterProbe(-1, 5000);
  });
  outer.join();
  while (!waiting) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  watch.Stop();
  ASSERT_TRUE(recorder.WaitFor(RouteEventKind::Placed));
  for (const RouteEvent& e : recorder.Events()) {
    if (e.kind == RouteEventKind::Placed) {
      EXPECT_TRUE(e.outage.openAtEnd);
      EXPECT_EQ(e.outage.lostProbes, 3);
    }
  }
}

}  // namespace
}  // namespace qv
