// The route trace through real ICMP along the lab's chain of routers (see tests/hosts/lab.sh):
// cli -> r1 198.18.0.1 -> r2 198.18.1.2 -> r3 198.18.2.2 -> tgt 198.18.3.2, and
// cli -> r1 -> rsp 198.18.4.2 (the scripted responder).
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "integration/lab.h"
#include "net/trace_route.h"

namespace qv {
namespace {

using Lines = std::vector<std::string>;

class Lister : public TraceList {
 public:
  void Clear() override { lines.clear(); }
  bool Exists() override { return true; }
  void AppendLine(const std::string& line) override {
    lines.push_back(line);
    count.store(int(lines.size()));
  }
  Lines lines;
  std::atomic<int> count{0};
};

struct Traced {
  TraceResult result;
  Lines lines;
  std::vector<EchoReply> replies;  // what each finished probe brought back
  std::vector<std::string> messages;
};

Traced Trace(const std::string& host, uint32_t hopWaitMs = kHopWaitMs,
             const StopSignal* stopper = nullptr, Lister* lister = nullptr) {
  Traced traced;
  StopSignal ownStop;
  Lister ownList;
  Lister& list = lister ? *lister : ownList;
  TraceServices services;
  services.hopWaitMs = hopWaitMs;
  services.showMessage = [&traced](std::string_view text) { traced.messages.emplace_back(text); };
  const HopProber send = SystemHopProber();
  services.prober = [&traced, send](const EchoRequest& request, EchoReply& reply,
                                    const WakeEvent& cancel) {
    const EchoOutcome outcome = send(request, reply, cancel);
    if (outcome == EchoOutcome::Finished) traced.replies.push_back(reply);
    return outcome;
  };
  HopTable hops;
  traced.result = TraceRoute(host, 32, hops, list, stopper ? *stopper : ownStop, services);
  traced.lines = list.lines;
  EXPECT_EQ(hops.size(), list.lines.size());
  return traced;
}

// The time text of a fast hop; a loaded machine may make it a few ms.
std::string Fast(const Traced& traced, size_t hop) {
  return traced.replies.size() > hop ? HopTimeText(traced.replies[hop].roundTripTime) : "?";
}

TEST(TraceLab, EachRouterAnswersUntilTheDestination) {
  const Traced traced = Trace("tgt.lab");
  EXPECT_EQ(traced.result.end, TraceEnd::Finished);
  EXPECT_EQ(traced.result.rowCount, 4);
  EXPECT_EQ(traced.lines, (Lines{
                              "Hop:  1   IP:198.18.0.1        Time:" + Fast(traced, 0),
                              "Hop:  2   IP:198.18.1.2        Time:" + Fast(traced, 1),
                              "Hop:  3   IP:198.18.2.2        Time:" + Fast(traced, 2),
                              "Hop:  4   IP:198.18.3.2        Time:" + Fast(traced, 3),
                          }));
  ASSERT_EQ(traced.replies.size(), 4u);
  for (size_t i = 0; i < 3; ++i) EXPECT_EQ(traced.replies[i].status, ip_status::kTtlExpiredTransit);
  EXPECT_EQ(traced.replies[3].status, ip_status::kSuccess);
  EXPECT_TRUE(traced.messages.empty());
}

TEST(TraceLab, ASilentHopReadsAsTimeOutAndTheTraceGoesOn) {
  const lab::SilentRouter silent("r2");
  ASSERT_TRUE(silent.silent());
  const Traced traced = Trace("198.18.3.2", 300);  // a short wait for the silent hop
  EXPECT_EQ(traced.result.rowCount, 4);
  EXPECT_EQ(traced.lines, (Lines{
                              "Hop:  1   IP:198.18.0.1        Time:" + Fast(traced, 0),
                              "Hop:  2   IP:*                 Time:超时",
                              "Hop:  3   IP:198.18.2.2        Time:" + Fast(traced, 2),
                              "Hop:  4   IP:198.18.3.2        Time:" + Fast(traced, 3),
                          }));
  ASSERT_EQ(traced.replies.size(), 4u);
  EXPECT_EQ(traced.replies[1].status, ip_status::kReqTimedOut);
}

// The responder is the second hop: only the TTL 2 request of each trace reaches it.
TEST(TraceLab, TheDestinationsDelayGivesItsTimeText) {
  lab::Responder responder("0,1201,1200,1200,1200");
  ASSERT_TRUE(responder.started());
  const Traced fast = Trace("rsp.lab");
  EXPECT_EQ(fast.result.rowCount, 2);
  EXPECT_EQ(fast.lines, (Lines{"Hop:  1   IP:198.18.0.1        Time:" + Fast(fast, 0),
                               "Hop:  2   IP:198.18.4.2        Time:" + Fast(fast, 1)}));
  // "<10ms" as a rule; a loaded machine may make it a few ms more, so the text is checked
  // against the time the reply took rather than asserted.

  // Above 1200 ms the line reads as a time-out, yet the destination answered: the trace ends.
  const Traced slow = Trace("rsp.lab");
  EXPECT_EQ(slow.result.end, TraceEnd::Finished);
  EXPECT_EQ(slow.result.rowCount, 2);
  ASSERT_EQ(slow.lines.size(), 2u);
  EXPECT_EQ(slow.lines[1], "Hop:  2   IP:*                 Time:超时");

  // A reply scripted at 1200 ms reads 1200 ms, unless scheduling made it a little later:
  // then the next one is tried.
  for (int attempt = 0; attempt < 3; ++attempt) {
    const Traced edge = Trace("rsp.lab");
    ASSERT_EQ(edge.replies.size(), 2u);
    ASSERT_GE(edge.replies[1].roundTripTime, 1200u);
    if (edge.replies[1].roundTripTime > 1200) continue;
    EXPECT_EQ(edge.lines[1], "Hop:  2   IP:198.18.4.2        Time:1200ms");
    break;
  }
}

TEST(TraceLab, AnUnknownNameIsNeverProbed) {
  const lab::SentCounters before = lab::ReadSentCounters();
  const Traced traced = Trace(lab::Env("QV_LAB_UNKNOWN_NAME"));
  EXPECT_EQ(traced.result.end, TraceEnd::Unresolved);
  EXPECT_EQ(traced.messages, Lines{"Kein Host gefunden."});
  EXPECT_TRUE(traced.lines.empty());
  EXPECT_EQ(lab::ReadSentCounters().icmpOutEchos, before.icmpOutEchos);
}

TEST(TraceLab, AStopEndsThePendingProbe) {
  lab::Responder responder("drop");
  ASSERT_TRUE(responder.started());
  StopSignal stop;
  Lister list;
  std::jthread stopper([&] {
    while (responder.requestCount() < 1) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    stop.Request();  // the TTL 2 request is waiting at the responder now
  });
  const Traced traced = Trace("rsp.lab", 60000, &stop, &list);
  EXPECT_EQ(traced.result.end, TraceEnd::Stopped);
  EXPECT_EQ(traced.result.rowCount, 1);
  EXPECT_EQ(traced.lines.size(), 1u);
}

}  // namespace
}  // namespace qv
