// One probe of a trace: which answers count, and the row each gives.
#include "net/probe_hop.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "net/scripted_trace.h"

namespace qv {
namespace {

using test::Answer;
using test::Router;

// For each answer, the fake prober writes one reply and ProbeHop makes a row from it, updating
// lastReplying as well. Any reply that carries an address, from a router or from the destination,
// sets lastReplying to that address. This holds even when the reply is too late to show and the
// row reads "*". A time-out, or a local failure with address 0, leaves lastReplying as it was.
TEST(ProbeHop, RowAndLastReplyingAddressByAnswer) {
  struct Case {
    const char* what;
    EchoReply reply;
    HopRow row;
    std::string lastReplying;  // starts as "10.0.0.9"
  };
  const std::vector<Case> table{
      {"time exceeded from a router",
       Answer(Router(1), ip_status::kTtlExpiredTransit, 3),
       {"5", "10.0.0.1", "<10ms"},
       "10.0.0.1"},
      {"echo reply",
       Answer(test::kDestination, ip_status::kSuccess, 1200),
       {"5", "192.168.0.2", "1200ms"},
       "192.168.0.2"},
      {"unreachable from a router",
       Answer(Router(2), ip_status::kDestHostUnreachable, 35),
       {"5", "10.0.0.2", "35ms"},
       "10.0.0.2"},
      {"a reply too late to show",
       Answer(Router(3), ip_status::kSuccess, 1201),
       {"5", "*", "超时"},
       "10.0.0.3"},
      {"time-out", test::TimedOut(), {"5", "*", "超时"}, "10.0.0.9"},
      {"failure on this machine",
       Answer(0, ip_status::kGeneralFailure, 0),
       {"5", "*", "超时"},
       "10.0.0.9"},
  };
  for (const Case& c : table) {
    SCOPED_TRACE(c.what);
    // A fresh ScriptedHops for each case keeps sent holding only this case's request.
    test::ScriptedHops hops;
    // The scripted answer replaces the whole reply and reports Finished, so the row depends only
    // on c.reply.
    hops.answer = [&c](const EchoRequest&, EchoReply& reply, const WakeEvent&) {
      reply = c.reply;
      return EchoOutcome::Finished;
    };
    const WakeEvent cancel;
    std::string lastReplying = "10.0.0.9";
    const HopProbe probe =
        ProbeHop(hops.prober(), test::kDestination, "aaaa", 5, 2400, lastReplying, cancel);
    EXPECT_EQ(probe.outcome, EchoOutcome::Finished);
    EXPECT_EQ(probe.row.hop, c.row.hop);
    EXPECT_EQ(probe.row.address, c.row.address);
    EXPECT_EQ(probe.row.time, c.row.time);
    EXPECT_EQ(lastReplying, c.lastReplying);
    // Each probe sends exactly one request, addressed to the destination with the hop as its TTL,
    // never to the router that answers.
    ASSERT_EQ(hops.sent.size(), 1u);
    EXPECT_EQ(hops.sent[0].request.address, test::kDestination);
    EXPECT_EQ(hops.sent[0].request.ttl, 5);
    EXPECT_EQ(hops.sent[0].request.timeoutMs, 2400u);
    EXPECT_EQ(hops.sent[0].data, "aaaa");
  }
}

// After a Cancelled outcome the reply may hold anything, so ProbeHop must not take an address from
// it, even one that looks like a good answer.
TEST(ProbeHop, ACancelledProbeLeavesTheLastReplyingAddress) {
  test::ScriptedHops hops;
  hops.answer = [](const EchoRequest&, EchoReply& reply, const WakeEvent&) {
    reply = Answer(Router(1), ip_status::kSuccess, 1);  // written, but not to be believed
    return EchoOutcome::Cancelled;
  };
  const WakeEvent cancel;
  std::string lastReplying = "10.0.0.9";
  const HopProbe probe =
      ProbeHop(hops.prober(), test::kDestination, "a", 1, 2400, lastReplying, cancel);
  EXPECT_EQ(probe.outcome, EchoOutcome::Cancelled);
  EXPECT_EQ(lastReplying, "10.0.0.9");
}

// Router(n) gives 10.0.0.n, as 254 shows, and all bits set gives 255.255.255.255.
TEST(DottedAddress, WritesTheBytesInNetworkOrder) {
  EXPECT_EQ(DottedAddress(test::kDestination), "192.168.0.2");
  EXPECT_EQ(DottedAddress(0xffffffffu), "255.255.255.255");
  EXPECT_EQ(DottedAddress(Router(254)), "10.0.0.254");
}

}  // namespace
}  // namespace qv
