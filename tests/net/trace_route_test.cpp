// Whole traces against scripted hops.
#include "net/trace_route.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "net/scripted_trace.h"

namespace qv {
namespace {

using test::Answer;
using test::Router;
using test::ScriptedHops;

// Bundles the scripted services, the recording list, the hop table and the stop signal of one
// trace. Each test builds its own, so no state carries over between tests.
struct Fixture {
  test::ScriptedServices scripted;
  test::RecordingList list;
  // Starts with one stale row. The 255 rows of the silent trace and the empty table after a failed
  // lookup then show that a trace empties the table before it fills it.
  HopTable hops{{"9", "old", "row"}};
  StopSignal stop;

  // Runs TraceRoute with this fixture's table, list, stop and services. The data size is 32 unless
  // a test asks for another.
  TraceResult Trace(const std::string& host, int32_t dataSize = 32) {
    return TraceRoute(host, dataSize, hops, list, stop, scripted.services());
  }
};

TEST(TraceRoute, SendsTheClampedDataSizeOfLettersA) {
  // Each pair is the asked size and the payload length sent: 10 is raised to 32, 64 passes
  // unchanged and 500 is cut to 128. The payload is that many letters a.
  const std::vector<std::pair<int32_t, size_t>> table{{10, 32}, {64, 64}, {500, 128}};
  for (const auto& [asked, sent] : table) {
    // A fresh fixture per row, so the sent log holds only this row's single probe.
    Fixture f;
    f.scripted.hops.answer =
        ScriptedHops::ByTtl({{1, Answer(test::kDestination, ip_status::kSuccess, 1)}});
    ASSERT_EQ(f.Trace("dest.test", asked).rowCount, 1);
    ASSERT_EQ(f.scripted.hops.sent.size(), 1u);
    EXPECT_EQ(f.scripted.hops.sent[0].data, std::string(sent, 'a')) << asked;
  }
}

TEST(TraceRoute, ANeverAnsweringDestinationGives255Rows) {
  Fixture f;
  // No TTL has a scripted answer, so every probe times out. The trace runs to TTL 255 and still
  // ends as Finished, not Failed.
  f.scripted.hops.answer = ScriptedHops::ByTtl({});
  const TraceResult result = f.Trace("dest.test");
  EXPECT_EQ(result.end, TraceEnd::Finished);
  EXPECT_EQ(result.rowCount, 255);
  ASSERT_EQ(f.hops.size(), 255u);
  ASSERT_EQ(f.list.lines.size(), 255u);
  for (size_t i = 0; i < 255; ++i) {
    EXPECT_EQ(f.hops[i].hop, std::to_string(i + 1));
    // Each silent hop becomes a row of its number, a star and the fixed timeout text. The probe
    // for row i goes to the resolved destination with TTL i+1 and a 50 ms timeout.
    EXPECT_EQ(f.list.lines[i], HopLine({std::to_string(i + 1), "*", "超时"}));
    EXPECT_EQ(f.scripted.hops.sent[i].request.ttl, i + 1);
    EXPECT_EQ(f.scripted.hops.sent[i].request.address, test::kDestination);
    EXPECT_EQ(f.scripted.hops.sent[i].request.timeoutMs, 50u);
  }
  // The line layout: the hop number right-aligned in three places, the address padded to 18
  // characters, then the time.
  EXPECT_EQ(f.list.lines[254], "Hop:255   IP:*                 Time:超时");
}

TEST(TraceRoute, ADestinationOneHopAwayGivesOneRow) {
  Fixture f;
  // A line left from an earlier trace: the single clear and the one-line result show the list is
  // cleared once before the first row.
  f.list.lines = {"line of the last trace"};
  f.scripted.hops.answer =
      ScriptedHops::ByTtl({{1, Answer(test::kDestination, ip_status::kSuccess, 3)}});
  const TraceResult result = f.Trace("dest.test");
  EXPECT_EQ(result.end, TraceEnd::Finished);
  EXPECT_EQ(result.rowCount, 1);
  EXPECT_EQ(f.list.clears, 1);
  // A 3 ms answer is shown as <10ms, while the 35 ms and 20 ms answers of later tests show their
  // own value.
  EXPECT_EQ(f.list.lines, std::vector<std::string>{"Hop:  1   IP:192.168.0.2       Time:<10ms"});
  // The host name is looked up exactly once, and no message is shown on success.
  EXPECT_EQ(f.scripted.lookups, std::vector<std::string>{"dest.test"});
  EXPECT_TRUE(f.scripted.messages.empty());
}

TEST(TraceRoute, GoesOnPastASilentHopAndEndsAtTheDestination) {
  Fixture f;
  // TTL 2 has no answer and times out. TTL 5 is never sent, because the destination already
  // answers at TTL 4.
  f.scripted.hops.answer = ScriptedHops::ByTtl({
      {1, Answer(Router(1), ip_status::kTtlExpiredTransit, 2)},
      {3, Answer(Router(3), ip_status::kTtlExpiredTransit, 35)},
      // The destination's own answer ends the trace even when it is too slow to show.
      {4, Answer(test::kDestination, ip_status::kSuccess, 1201)},
      {5, Answer(test::kDestination, ip_status::kSuccess, 1)},
  });
  const TraceResult result = f.Trace("192.168.0.2");
  // Four rows: the destination's 1201 ms answer still ends the trace, though its row shows a star
  // and the timeout text like the silent hop 2.
  EXPECT_EQ(result.rowCount, 4);
  EXPECT_EQ(f.list.lines, (std::vector<std::string>{
                              "Hop:  1   IP:10.0.0.1          Time:<10ms",
                              "Hop:  2   IP:*                 Time:超时",
                              "Hop:  3   IP:10.0.0.3          Time:35ms",
                              "Hop:  4   IP:*                 Time:超时",
                          }));
  ASSERT_EQ(f.hops.size(), 4u);
  // The hop table holds the same texts as the line: the router's address, and the time with its
  // unit.
  EXPECT_EQ(f.hops[2].address, "10.0.0.3");
  EXPECT_EQ(f.hops[2].time, "35ms");
}

TEST(TraceRoute, AnUnresolvedHostIsNeverProbed) {
  Fixture f;
  f.list.lines = {"line of the last trace"};
  f.scripted.hops.answer = ScriptedHops::ByTtl({});
  const TraceResult result = f.Trace("nosuch.test");
  // For a host the scripted lookup does not know, the trace gives -1 rows and no error text. The
  // lookup's message is shown once, no probe goes out, and both the stale list line and the stale
  // table row are gone.
  EXPECT_EQ(result.end, TraceEnd::Unresolved);
  EXPECT_EQ(result.rowCount, -1);
  EXPECT_EQ(result.errorText, "");
  EXPECT_EQ(f.scripted.messages, std::vector<std::string>{"Kein Host gefunden."});
  EXPECT_TRUE(f.scripted.hops.sent.empty());
  EXPECT_TRUE(f.list.lines.empty());
  EXPECT_TRUE(f.hops.empty());
}

TEST(TraceRoute, NoIcmpServiceFailsWithItsText) {
  Fixture f;
  // A probe that reports no ICMP service fails the whole trace at once with its own error text. It
  // is not treated as a timed-out hop.
  f.scripted.hops.answer = [](const EchoRequest&, EchoReply&, const WakeEvent&) {
    return EchoOutcome::NoService;
  };
  const TraceResult result = f.Trace("dest.test");
  EXPECT_EQ(result.end, TraceEnd::Failed);
  EXPECT_EQ(result.rowCount, -1);
  EXPECT_EQ(result.errorText, "不能打开Icmp文件句柄");
  EXPECT_TRUE(f.list.lines.empty());
  EXPECT_TRUE(f.hops.empty());
}

TEST(TraceRoute, AGoneListIsNotWrittenButTheTraceRunsOn) {
  Fixture f;
  // The list reports that it no longer exists, so it is neither cleared nor written. All three
  // probes still run and the hop table is filled.
  f.list.exists = false;
  f.scripted.hops.answer =
      ScriptedHops::ByTtl({{3, Answer(test::kDestination, ip_status::kSuccess, 20)}});
  EXPECT_EQ(f.Trace("dest.test").rowCount, 3);
  EXPECT_EQ(f.list.clears, 0);
  EXPECT_TRUE(f.list.lines.empty());
  ASSERT_EQ(f.hops.size(), 3u);
  EXPECT_EQ(f.hops[2].time, "20ms");
}

// A stop from another thread while the third probe waits: the wait ends through the stop's
// wake event and nothing more is written.
TEST(TraceRoute, AStopEndsThePendingProbeAndAddsNoLine) {
  Fixture f;
  // Declared after f, so it is destroyed, and its thread joined, before f, whose stop that thread
  // requests.
  std::jthread stopper;
  f.scripted.hops.answer = [&f, &stopper](const EchoRequest& request, EchoReply& reply,
                                          const WakeEvent& cancel) {
    // TTLs 1 and 2 time out normally and give the two rows.
    if (request.ttl < 3) {
      reply = test::TimedOut();
      return EchoOutcome::Finished;
    }
    // At TTL 3 another thread requests the stop while this probe waits. The probe returns only
    // once its wake event is set, so the test would hang if the stop did not reach the pending
    // probe.
    stopper = std::jthread([&f] { f.stop.Request(); });
    while (!cancel.IsSet()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return EchoOutcome::Cancelled;
  };
  const TraceResult result = f.Trace("dest.test");
  EXPECT_EQ(result.end, TraceEnd::Stopped);
  EXPECT_EQ(result.rowCount, 2);
  EXPECT_EQ(f.list.lines.size(), 2u);
  // Three probes were sent but only two lines written: the cancelled third probe adds no row.
  EXPECT_EQ(f.scripted.hops.sent.size(), 3u);
}

// An answer that comes back just as the stop is requested is dropped too.
TEST(TraceRoute, AnAnswerAfterTheStopIsDropped) {
  Fixture f;
  f.scripted.hops.answer = [&f](const EchoRequest& request, EchoReply& reply, const WakeEvent&) {
    // The stop is requested inside the second probe, before its normal answer returns. That answer
    // is discarded, and only the first row remains.
    if (request.ttl == 2) f.stop.Request();
    reply = Answer(Router(uint8_t(request.ttl)), ip_status::kTtlExpiredTransit, 1);
    return EchoOutcome::Finished;
  };
  const TraceResult result = f.Trace("dest.test");
  EXPECT_EQ(result.end, TraceEnd::Stopped);
  EXPECT_EQ(result.rowCount, 1);
  EXPECT_EQ(f.list.lines, std::vector<std::string>{"Hop:  1   IP:10.0.0.1          Time:<10ms"});
}

TEST(TraceRoute, AStopBeforeTheStartSendsNothing) {
  Fixture f;
  f.scripted.hops.answer = ScriptedHops::ByTtl({});
  // A stop requested before the call gives Stopped with zero rows, not -1, and no probe is sent.
  f.stop.Request();
  const TraceResult result = f.Trace("dest.test");
  EXPECT_EQ(result.end, TraceEnd::Stopped);
  EXPECT_EQ(result.rowCount, 0);
  EXPECT_TRUE(f.scripted.hops.sent.empty());
  EXPECT_TRUE(f.list.lines.empty());
}

// A name service that never answers: the stop ends the lookup, and the trace ends as stopped,
// with no "host not found" message and nothing sent.
TEST(TraceRoute, AStopEndsALookupThatGetsNoAnswer) {
  Fixture f;
  TraceServices services = f.scripted.services();
  // This lookup returns only when its wake event is set or a minute has passed.
  services.resolve = [](std::string_view, const WakeEvent* cancel) -> std::optional<Ipv4Address> {
    if (cancel == nullptr) return std::nullopt;  // would hang without one
    cancel->WaitFor(std::chrono::minutes(1));
    return std::nullopt;
  };
  // Requests the stop after 50 ms, while TraceRoute is still inside the lookup.
  std::thread stopper([&f] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    f.stop.Request();
  });
  // Called directly so that the changed resolve function is used in place of the scripted one.
  const TraceResult result = TraceRoute("silent.test", 32, f.hops, f.list, f.stop, services);
  stopper.join();
  // Stopped with zero rows and no not-found message: a lookup ended by the stop is not reported as
  // an unknown host.
  EXPECT_EQ(result.end, TraceEnd::Stopped);
  EXPECT_EQ(result.rowCount, 0);
  EXPECT_TRUE(f.scripted.messages.empty());
  EXPECT_TRUE(f.scripted.hops.sent.empty());
  EXPECT_TRUE(f.list.lines.empty());
}

TEST(ResolveHost, GivesTheDottedAddressOrShowsOneMessage) {
  test::ScriptedServices scripted;
  const TraceServices services = scripted.services();
  // Success returns the dotted address text. Failure returns empty text and shows the message
  // exactly once.
  EXPECT_EQ(ResolveHost("dest.test", services.showMessage, services.resolve), "192.168.0.2");
  EXPECT_TRUE(scripted.messages.empty());
  EXPECT_EQ(ResolveHost("nosuch.test", services.showMessage, services.resolve), "");
  EXPECT_EQ(scripted.messages, std::vector<std::string>{"Kein Host gefunden."});
  // The text is looked up as it stands, untrimmed.
  EXPECT_EQ(ResolveHost(" dest.test", services.showMessage, services.resolve), "");
  // The lookup record shows that the leading blank was passed on unchanged.
  EXPECT_EQ(scripted.lookups.back(), " dest.test");
}

}  // namespace
}  // namespace qv
