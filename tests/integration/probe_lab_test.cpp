// ProbeOnce and SendEcho through real ICMP against the lab's hosts (see tests/hosts/lab.sh).
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "core/probe.h"
#include "integration/lab.h"
#include "platform/icmp.h"

namespace qv {
namespace {

using std::chrono::milliseconds;
using std::chrono::steady_clock;

// A whole-ms reading may exceed the scripted delay: the responder itself answers late when
// the machine is busy (seen up to a few tens of ms while both cores build). Still far
// below the 80 ms width of the narrowest latency bucket, so a wrong reading shows.
constexpr uint32_t kRttToleranceMs = 40;
// Slack above a probe's expected wait, which covers thread start-up and scheduling around the
// measured interval.
constexpr int64_t kWaitToleranceMs = 250;
// 32 spaces of echo data, the size that reply.dataSize is checked against.
const std::string kPayload(32, ' ');

// The outcome of one ProbeOnce call: its return value, the filled reply, the target as ProbeOnce
// left it, the status text and the wall time.
struct Probed {
  int32_t result = 0;
  EchoReply reply;
  std::string target;
  // Starting as "untouched" shows whether ProbeOnce wrote statusText at all.
  std::string statusText = "untouched";
  int64_t elapsedMs = 0;
};

// Times the whole ProbeOnce call with steady_clock, so elapsedMs includes name resolution and
// waiting, not only the round trip.
Probed Probe(const std::string& target, int32_t timeoutMs = 5000, bool timeoutGiven = true,
             const std::string& payload = kPayload) {
  Probed probed;
  probed.target = target;
  const auto start = steady_clock::now();
  probed.result =
      ProbeOnce(probed.target, payload, probed.reply, timeoutMs, timeoutGiven, probed.statusText);
  probed.elapsedMs = std::chrono::duration_cast<milliseconds>(steady_clock::now() - start).count();
  return probed;
}

// inet_addr returns network byte order, the form compared with reply.address.
uint32_t Address(const char* dotted) { return inet_addr(dotted); }

std::string Dotted(uint32_t address) {
  in_addr in{address};
  return inet_ntoa(in);
}

// The status must agree in three places: the return value, reply.status and the text StatusText
// gives for it.
void ExpectStatus(const Probed& probed, uint32_t status) {
  EXPECT_EQ(probed.result, int32_t(status));
  EXPECT_EQ(probed.reply.status, status);
  EXPECT_EQ(probed.statusText, StatusText(status));
}

// The lab allows datagram ICMP sockets unless QV_LAB_ICMP_SOCKET is "raw", and in that case
// opening one must fail.
TEST(ProbeLab, UsesTheSocketKindThatTheLabAllows) {
  const int fd = socket(AF_INET, SOCK_DGRAM, IPPROTO_ICMP);
  if (fd >= 0) close(fd);
  EXPECT_EQ(fd >= 0, lab::Env("QV_LAB_ICMP_SOCKET") != "raw");
}

TEST(ProbeLab, LoopbackAnswers) {
  const Probed probed = Probe("127.0.0.1");
  ExpectStatus(probed, ip_status::kSuccess);
  EXPECT_EQ(probed.target, "127.0.0.1");
  EXPECT_EQ(probed.reply.address, Address("127.0.0.1"));
  EXPECT_LE(probed.reply.roundTripTime, kRttToleranceMs);
  EXPECT_EQ(probed.reply.dataSize, kPayload.size());
}

TEST(ProbeLab, HostBehindThreeRoutersAnswers) {
  const Probed probed = Probe(lab::Env("QV_LAB_TARGET"));
  ExpectStatus(probed, ip_status::kSuccess);
  EXPECT_EQ(Dotted(probed.reply.address), lab::Env("QV_LAB_TARGET"));
  EXPECT_EQ(probed.reply.ttl, 61);  // 64, less one per router
}

TEST(ProbeLab, RoundTripTimeFollowsTheResponderDelay) {
  // The script gives the n-th request the n-th delay, so the loop must use the delays in the
  // script's order.
  const std::vector<uint32_t> delays{0, 20, 300};
  lab::Responder responder("0,20,300");
  ASSERT_TRUE(responder.started());
  const std::string payload(1024, ' ');
  for (const uint32_t delay : delays) {
    SCOPED_TRACE("delay " + std::to_string(delay));
    const Probed probed = Probe(lab::Env("QV_LAB_RSP_ADDR"), 5000, true, payload);
    ExpectStatus(probed, ip_status::kSuccess);
    // The round trip is at least the scripted delay, at most kRttToleranceMs above it, and no
    // longer than the call's wall time.
    EXPECT_GE(probed.reply.roundTripTime, delay);
    EXPECT_LE(probed.reply.roundTripTime, delay + kRttToleranceMs);
    EXPECT_LE(probed.reply.roundTripTime, probed.elapsedMs);
    EXPECT_EQ(probed.reply.dataSize, payload.size());
    // By the rule noted above, 63 is 64 less one router between client and responder.
    EXPECT_EQ(probed.reply.ttl, 63);
  }
  EXPECT_EQ(responder.requestCount(), 3);
}

// Every unanswered probe waits exactly its time-out, also while other threads probe: five
// waits run at once, and a sixth thread gets replies meanwhile, which the waiting sockets see
// (raw) or must not be given (datagram).
TEST(ProbeLab, UnansweredProbesWaitTheirTimeOutWhileOthersGetReplies) {
  struct Wait {
    int32_t timeoutMs;
    bool timeoutGiven;
    int64_t expectedMs;
  };
  // The expected waits show that a time-out that is not given, zero or negative falls back to 500
  // ms, while 5000 and 250 are kept as given.
  const std::vector<Wait> waits{
      {5000, true, 5000}, {5000, false, 500}, {0, true, 500}, {-20, true, 500}, {250, true, 250}};
  // Five drops for the five waiting probes, then a 20 ms reply for the sixth request.
  lab::Responder responder("drop,drop,drop,drop,drop,20");
  ASSERT_TRUE(responder.started());
  std::vector<Probed> results(waits.size());
  std::vector<std::thread> threads;
  for (size_t i = 0; i < waits.size(); ++i) {
    threads.emplace_back([&, i] {
      results[i] = Probe(lab::Env("QV_LAB_RSP_ADDR"), waits[i].timeoutMs, waits[i].timeoutGiven);
    });
  }
  while (responder.requestCount() < int(waits.size())) std::this_thread::sleep_for(milliseconds(5));
  const Probed answered = Probe(lab::Env("QV_LAB_RSP_ADDR"));
  for (auto& thread : threads) thread.join();

  ExpectStatus(answered, ip_status::kSuccess);
  EXPECT_GE(answered.reply.roundTripTime, 20u);
  EXPECT_LE(answered.reply.roundTripTime, 20 + kRttToleranceMs);
  for (size_t i = 0; i < waits.size(); ++i) {
    SCOPED_TRACE("time-out " + std::to_string(waits[i].timeoutMs) + " given " +
                 std::to_string(waits[i].timeoutGiven));
    ExpectStatus(results[i], ip_status::kReqTimedOut);
    // Each wait must last its expected time and end no more than kWaitToleranceMs after it.
    EXPECT_GE(results[i].elapsedMs, waits[i].expectedMs);
    EXPECT_LE(results[i].elapsedMs, waits[i].expectedMs + kWaitToleranceMs);
  }
}

TEST(ProbeLab, LateReplyToAnEarlierProbeIsNotTakenForTheNextOne) {
  // The first probe's reply is due at 700 ms, but the probe gives up at 500. The second probe's
  // own reply is scripted for 300 ms.
  lab::Responder responder("700,300");
  ASSERT_TRUE(responder.started());
  ExpectStatus(Probe(lab::Env("QV_LAB_RSP_ADDR"), 500), ip_status::kReqTimedOut);
  // The first reply comes about 200 ms into this probe.
  const Probed second = Probe(lab::Env("QV_LAB_RSP_ADDR"));
  ExpectStatus(second, ip_status::kSuccess);
  // A round trip of at least 300 ms shows the second probe passed over the earlier reply that
  // arrived about 200 ms in.
  EXPECT_GE(second.reply.roundTripTime, 300u);
  EXPECT_LE(second.reply.roundTripTime, 300 + kRttToleranceMs);
}

TEST(ProbeLab, IcmpErrorsFromTheHostGiveTheirStatus) {
  struct Case {
    const char* action;
    uint32_t status;
  };
  // Linux hands a reassembly time-out to no socket but a raw one (icmp_unreach drops it).
  const bool raw = lab::Env("QV_LAB_ICMP_SOCKET") == "raw";
  // Each case becomes one script action in the same order, and each probe consumes one action, so
  // cases and probes stay paired.
  const std::vector<Case> cases{
      {"err3/0", ip_status::kDestNetUnreachable},
      {"err3/1", ip_status::kDestHostUnreachable},
      {"err3/2", ip_status::kDestProtUnreachable},
      {"err3/3", ip_status::kDestPortUnreachable},
      {"err3/4", ip_status::kPacketTooBig},
      {"err3/5", ip_status::kBadRoute},
      {"err3/13", ip_status::kDestHostUnreachable},
      {"err11/0", ip_status::kTtlExpiredTransit},
      {"err11/1", raw ? ip_status::kTtlExpiredReassem : ip_status::kReqTimedOut},
      {"err12/0", ip_status::kParamProblem},
      {"err4/0", ip_status::kSourceQuench},
      {"badsum", ip_status::kReqTimedOut},
      {"dup", ip_status::kSuccess},
  };
  std::string script;
  // Joins the actions with commas, with none before the first.
  for (const Case& c : cases) script += std::string(script.empty() ? "" : ",") + c.action;
  lab::Responder responder(script);
  ASSERT_TRUE(responder.started());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.action);
    const Probed probed = Probe(lab::Env("QV_LAB_RSP_ADDR"), 500);
    ExpectStatus(probed, c.status);
    // A timed-out probe has no replying address to compare.
    if (c.status != ip_status::kReqTimedOut) {
      EXPECT_EQ(Dotted(probed.reply.address), lab::Env("QV_LAB_RSP_ADDR"));
    }
  }
}

TEST(ProbeLab, RoutesGiveTheirUnreachableStatus) {
  struct Case {
    const char* addressVariable;
    uint32_t status;
    const char* replier;  // variable naming who answers; nullptr when nobody does
  };
  // At most five route errors: r1 answers no more in a second (see with-lab.sh).
  const std::vector<Case> cases{
      {"QV_LAB_NET_UNREACHABLE", ip_status::kDestNetUnreachable, "QV_LAB_GATEWAY"},
      {"QV_LAB_HOST_UNREACHABLE", ip_status::kDestHostUnreachable, "QV_LAB_GATEWAY"},
      {"QV_LAB_PROHIBITED", ip_status::kDestHostUnreachable, "QV_LAB_GATEWAY"},
      {"QV_LAB_LOCAL_UNREACHABLE", ip_status::kGeneralFailure, nullptr},
      {"QV_LAB_BLACKHOLE", ip_status::kReqTimedOut, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.addressVariable);
    // A 300 ms time-out keeps the timed-out cases short.
    const Probed probed = Probe(lab::Env(c.addressVariable), 300);
    ExpectStatus(probed, c.status);
    // Only the cases answered by a router name a replier whose address is checked.
    if (c.replier) {
      EXPECT_EQ(Dotted(probed.reply.address), lab::Env(c.replier));
    }
  }
}

TEST(ProbeLab, TtlExpiresAtEachRouterOnTheWay) {
  const std::vector<std::string> hops{lab::Env("QV_LAB_GATEWAY"), lab::Env("QV_LAB_ROUTER2"),
                                      lab::Env("QV_LAB_ROUTER3"), lab::Env("QV_LAB_TARGET")};
  // Each step raises the TTL by one, so the n-th router on the path reports time exceeded and the
  // last TTL reaches the target itself.
  for (size_t i = 0; i < hops.size(); ++i) {
    SCOPED_TRACE("ttl " + std::to_string(i + 1));
    EchoRequest request;
    request.address = Address(lab::Env("QV_LAB_TARGET").c_str());
    request.payload = kPayload;
    request.ttl = uint8_t(i + 1);
    request.timeoutMs = 1000;
    EchoReply reply;
    // The reply is read only after SendEcho reports Finished.
    ASSERT_EQ(SendEcho(request, reply), EchoOutcome::Finished);
    const bool last = i + 1 == hops.size();
    EXPECT_EQ(reply.status, last ? ip_status::kSuccess : ip_status::kTtlExpiredTransit);
    EXPECT_EQ(Dotted(reply.address), hops[i]);
  }
}

// The lab's hosts file resolves these names, and ProbeOnce must replace the target string with the
// resolved address.
TEST(ProbeLab, HostNameIsReplacedByItsAddressFromTheLabHostsFile) {
  const std::vector<std::pair<std::string, std::string>> names{
      {"tgt.lab", lab::Env("QV_LAB_TARGET")}, {"gw.lab", lab::Env("QV_LAB_GATEWAY")}};
  for (const auto& [name, address] : names) {
    SCOPED_TRACE(name);
    const Probed probed = Probe(name);
    ExpectStatus(probed, ip_status::kSuccess);
    EXPECT_EQ(probed.target, address);
    EXPECT_EQ(Dotted(probed.reply.address), address);
  }
}

TEST(ProbeLab, UnresolvableTargetSendsNothingAndTouchesNothing) {
  // Covers an unknown name and an empty target.
  for (const std::string& target : {lab::Env("QV_LAB_UNKNOWN_NAME"), std::string()}) {
    SCOPED_TRACE("target '" + target + "'");
    const lab::SentCounters before = lab::ReadSentCounters();
    Probed probed;
    probed.target = target;
    // 4242 is a sentinel that shows whether ProbeOnce wrote the reply's status.
    probed.reply.status = 4242;
    probed.result = ProbeOnce(probed.target, kPayload, probed.reply, 5000, true, probed.statusText);
    const lab::SentCounters after = lab::ReadSentCounters();
    // A failed lookup returns -1 and leaves the target, the status text and the reply as they were
    // set before the call.
    EXPECT_EQ(probed.result, -1);
    EXPECT_EQ(probed.target, target);
    EXPECT_EQ(probed.statusText, "untouched");
    EXPECT_EQ(probed.reply.status, 4242u);
    // Unchanged counters mean that neither an echo nor a UDP datagram, such as a DNS query, left
    // the namespace.
    EXPECT_EQ(after.icmpOutEchos, before.icmpOutEchos);
    EXPECT_EQ(after.udpOutDatagrams, before.udpOutDatagrams);
  }
  // The counter does see a probe, so the checks above can fail.
  const lab::SentCounters before = lab::ReadSentCounters();
  // A resolvable name raises OutEchos by exactly one.
  ExpectStatus(Probe("tgt.lab"), ip_status::kSuccess);
  EXPECT_EQ(lab::ReadSentCounters().icmpOutEchos, before.icmpOutEchos + 1);
}

}  // namespace
}  // namespace qv
