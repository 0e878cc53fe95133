// The route watch over IPv6 with a scripted ICMPv6 prober and resolver: an IPv6 outer host
// is traced over hop limits and its routers named by their hop limit exceeded replies; a
// system without IPv6 echo is said once and sent nothing; the system services resolve in
// the family they were given.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include "net/route_watch.h"

namespace qv {
namespace {

// fd77:<n>::1, and the outer host fd77:4::2.
std::array<uint8_t, 16> Six(uint8_t n, uint8_t last) {
  // Zero-filled, so every byte but the two prefix bytes, a[3] and a[15] is 0. Six(4, 2) gives
  // fd77:4::2, and Six(0, 1) gives fd77::1 because the zero second group is compressed.
  std::array<uint8_t, 16> a{};
  a[0] = 0xfd;
  a[1] = 0x77;
  a[3] = n;
  a[15] = last;
  return a;
}
// The resolver hands this back for any host, and every IPv6 request the watch sends must carry it.
const std::array<uint8_t, 16> kOuter6 = Six(4, 2);

// The watch calls this listener from its own thread, so each callback appends under the mutex and
// notifies, which makes WaitUntil recheck its condition.
class Recorder : public RouteWatchListener {
 public:
  void OnRouteEvent(const RouteEvent& event) override {
    std::lock_guard guard(mutex_);
    events_.push_back(event);
    changed_.notify_all();
  }
  void OnRouteUnavailable(std::string_view text) override {
    std::lock_guard guard(mutex_);
    unavailable_.emplace_back(text);
    changed_.notify_all();
  }
  // Waits (generously: a busy machine) until `done` holds.
  template <class Done>
  bool WaitUntil(Done done) {
    std::unique_lock lock(mutex_);
    // The predicate runs with the mutex held, so `done` may read the fields directly; the call
    // returns false only if 60 s pass without it holding.
    return changed_.wait_for(lock, std::chrono::seconds(60), [&] { return done(*this); });
  }
  // Reads events_ without locking; inside WaitUntil's predicate the lock is already held.
  bool Has(RouteEventKind kind) const {
    for (const RouteEvent& e : events_) {
      if (e.kind == kind) return true;
    }
    return false;
  }
  std::vector<RouteEvent> events_;
  std::vector<std::string> unavailable_;

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
};

// Ignores the host name and always yields kOuter6 with scope id 7, so the test can check that both
// reach each request.
AddressResolver ResolvesTo6() {
  return [](std::string_view, const WakeEvent*) -> std::optional<IpAddress> {
    IpAddress address;
    address.family = IpFamily::V6;
    address.v6 = kOuter6;
    address.scopeId = 7;
    address.text = "fd77:4::2";
    return address;
  };
}

// Routers fd77:<ttl-1>::1 up to hop 3, the outer host answering at hop 4.
EchoOutcome Chain6(const Echo6Request& request, Echo6Reply& reply) {
  // Reset first, so any field left unset below has its default rather than a value from an earlier
  // call.
  reply = Echo6Reply{};
  // Hop limit 1 gives fd77::1, 2 gives fd77:1::1 and 3 gives fd77:2::1, each as Time Exceeded.
  // From 4 on, the requested address echoes with success, so the trace ends at hop 4.
  if (request.hopLimit <= 3) {
    reply.address = Six(uint8_t(request.hopLimit - 1), 1);
    reply.status = ip_status::kTtlExpiredTransit;
  } else {
    reply.address = request.address;
    reply.status = ip_status::kSuccess;
    reply.roundTripTime = 3;
  }
  return EchoOutcome::Finished;
}

// Counts any IPv4 probe; with an IPv6 destination the tests expect none.
HopProber NoIpv4(std::atomic<int>& sent) {
  return [&sent](const EchoRequest&, EchoReply&, const WakeEvent&) {
    ++sent;
    return EchoOutcome::Finished;
  };
}

TEST(RouteWatch6, TracesOverHopLimitsAndNamesEachRouter) {
  Recorder recorder;
  std::atomic<int> sent4{0}, sent6{0};
  std::mutex requestsMutex;
  std::vector<Echo6Request> requests;
  RouteWatchServices services;
  services.resolveAddress = ResolvesTo6();
  // An empty text reports no IPv6 problem; the second test shows a non-empty one stops the watch
  // before any probe.
  services.ipv6Problem = [] { return std::string(); };
  services.prober = NoIpv4(sent4);
  // The requests are kept under their own mutex because this runs on the watch's thread.
  services.prober6 = [&](const Echo6Request& request, Echo6Reply& reply, const WakeEvent&) {
    ++sent6;
    std::lock_guard guard(requestsMutex);
    requests.push_back(request);
    return Chain6(request, reply);
  };
  RouteWatch watch(recorder, services);
  watch.Start("fd77:4::2");
  ASSERT_TRUE(recorder.WaitUntil([](const Recorder& r) { return r.Has(RouteEventKind::RouteFound); }));
  watch.Stop();
  const RouteFigures figures = watch.Figures();
  // Three routers plus the destination.
  ASSERT_EQ(figures.hops.size(), 4u);
  const std::vector<std::string> want = {"fd77::1", "fd77:1::1", "fd77:2::1", "fd77:4::2"};
  for (size_t i = 0; i < want.size(); ++i) EXPECT_EQ(figures.hops[i].address, want[i]) << i;
  EXPECT_TRUE(figures.hops[3].destination);
  EXPECT_EQ(sent4.load(), 0);
  EXPECT_EQ(uint64_t(sent6.load()), watch.probesSent());
  std::lock_guard guard(requestsMutex);
  // At least four, not exactly: the watch keeps probing after the trace until Stop, and only the
  // first four are the trace.
  ASSERT_GE(requests.size(), 4u);
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(requests[i].hopLimit, i + 1);  // the trace: hop limits 1, 2, ...
    EXPECT_EQ(requests[i].address, kOuter6);
    EXPECT_EQ(requests[i].scopeId, 7u);
    EXPECT_EQ(requests[i].timeoutMs, kWatchWaitMs);
  }
  EXPECT_TRUE(recorder.unavailable_.empty());
}

TEST(RouteWatch6, NoIpv6OnTheSystemIsSaidOnceAndNothingSent) {
  // Told before the first probe (no IPv6 here), or by the first probe (no ICMPv6 service).
  for (const bool toldByProbe : {false, true}) {
    Recorder recorder;
    std::atomic<int> sent4{0}, tried6{0};
    RouteWatchServices services;
    services.resolveAddress = ResolvesTo6();
    services.ipv6Problem = [toldByProbe] {
      return toldByProbe ? std::string() : std::string("no IPv6");
    };
    services.prober = NoIpv4(sent4);
    services.prober6 = [&](const Echo6Request&, Echo6Reply&, const WakeEvent&) {
      ++tried6;
      return EchoOutcome::NoService;
    };
    RouteWatch watch(recorder, services);
    watch.Start("fd77:4::2");
    ASSERT_TRUE(recorder.WaitUntil([](const Recorder& r) { return !r.unavailable_.empty(); }));
    watch.Stop();
    // One message in both paths, and it is kRouteWatchNoIpv6Text, not the text ipv6Problem
    // returned.
    ASSERT_EQ(recorder.unavailable_.size(), 1u) << toldByProbe;
    EXPECT_EQ(recorder.unavailable_[0], kRouteWatchNoIpv6Text);
    // After the first NoService, no further IPv6 probe is tried.
    EXPECT_EQ(tried6.load(), toldByProbe ? 1 : 0);
    EXPECT_EQ(sent4.load(), 0);
    // Zero even when prober6 was called once, so a NoService attempt is not counted as sent.
    EXPECT_EQ(watch.probesSent(), 0u);
    EXPECT_FALSE(recorder.Has(RouteEventKind::RouteFound));
  }
}

TEST(RouteWatch6, SystemServicesResolveInTheFamilyGiven) {
  // Literals only: no query leaves the machine.
  struct Case {
    FamilyChoice family;
    const char* host;
    bool resolves;
    IpFamily got;
  };
  // An IPv6 literal resolves under Ipv6Only and Ipv4First but not Ipv4Only; an IPv4 literal
  // resolves under Ipv4First but not Ipv6Only. `got` is only checked when `resolves` holds.
  const Case cases[] = {
      {FamilyChoice::Ipv6Only, "fd77:4::2", true, IpFamily::V6},
      {FamilyChoice::Ipv4First, "fd77:4::2", true, IpFamily::V6},
      {FamilyChoice::Ipv4Only, "fd77:4::2", false, IpFamily::V4},
      {FamilyChoice::Ipv4First, "198.18.4.2", true, IpFamily::V4},
      {FamilyChoice::Ipv6Only, "198.18.4.2", false, IpFamily::V4},
  };
  for (const Case& c : cases) {
    const RouteWatchServices services = SystemWatchServices(c.family);
    ASSERT_TRUE(services.resolveAddress);
    // No wake event is passed: a literal needs no wait that could be cancelled.
    const auto address = services.resolveAddress(c.host, nullptr);
    ASSERT_EQ(address.has_value(), c.resolves) << c.host << " " << int(c.family);
    if (address) {
      EXPECT_EQ(address->family, c.got) << c.host;
    }
  }
}

}  // namespace
}  // namespace qv
