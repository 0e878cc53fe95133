// The route trace to an IPv6 destination: hop limits rising from 1, rows read as IPv4 rows
// do, the longer address never cut in its column.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "net/trace_route.h"
#include "platform/stop_signal.h"

namespace qv {
namespace {

// Bytes fd 77 00 <net>, then zeros up to <host>, so Address(0, 1) prints as fd77::1 and Address(2,
// 2) is the resolved destination fd77:2::2.
std::array<uint8_t, 16> Address(uint8_t net, uint8_t host) {  // fd77:<net>::<host>
  return {0xfd, 0x77, 0, net, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, host};
}

// Fake services for TraceRoute that answer IPv6 probes from a table and record each request,
// payload, message and lookup.
struct Scripted6 {
  std::map<int, Echo6Reply> byHopLimit;  // missing hop limits time out
  std::vector<Echo6Request> sent;
  std::vector<std::string> sentData;  // the requests' payloads, which they only point to
  std::vector<std::string> messages;
  std::vector<std::string> lookups;

  TraceServices services() {
    TraceServices s;
    // Any IPv4 probe fails the test: an IPv6 destination must go through prober6 only.
    s.prober = [](const EchoRequest&, EchoReply&, const WakeEvent&) {
      ADD_FAILURE() << "an IPv6 destination was probed over IPv4";
      return EchoOutcome::NoService;
    };
    s.resolveAddress = [this](std::string_view host,
                              const WakeEvent*) -> std::optional<IpAddress> {
      lookups.emplace_back(host);
      // Only dest6.test resolves; any other name yields nullopt, which the unresolved-host test
      // relies on.
      if (host != "dest6.test") return std::nullopt;
      IpAddress a;
      a.family = IpFamily::V6;
      a.v6 = Address(2, 2);
      a.text = "fd77:2::2";
      return a;
    };
    s.prober6 = [this](const Echo6Request& request, Echo6Reply& reply, const WakeEvent&) {
      sent.push_back(request);
      sentData.emplace_back(request.payload);
      const auto found = byHopLimit.find(request.hopLimit);
      if (found != byHopLimit.end()) {
        reply = found->second;
      } else {
        // A hop limit missing from the table gets a default reply marked kReqTimedOut, which the
        // trace shows as a "*" row.
        reply = Echo6Reply{};
        reply.status = ip_status::kReqTimedOut;
      }
      return EchoOutcome::Finished;
    };
    s.showMessage = [this](std::string_view text) { messages.emplace_back(text); };
    s.hopWaitMs = 50;
    return s;
  }
};

Echo6Reply From(const std::array<uint8_t, 16>& address, uint32_t status, uint32_t rtt) {
  Echo6Reply r;
  r.address = address;
  r.status = status;
  r.roundTripTime = rtt;
  return r;
}

// Keeps every appended row so the tests can compare the whole list; Exists always answers true.
class Lines : public TraceList {
 public:
  void Clear() override { lines.clear(); }
  bool Exists() override { return true; }
  void AppendLine(const std::string& line) override { lines.push_back(line); }
  std::vector<std::string> lines;
};

TEST(TraceRoute6, RisesOverHopLimitsAndEndsAtTheDestination) {
  Scripted6 net;
  // Hop limit 2 is missing and times out; hop limit 3 answers with success, so the trace stops at
  // three rows.
  net.byHopLimit = {{1, From(Address(0, 1), ip_status::kTtlExpiredTransit, 3)},
                    {3, From(Address(2, 2), ip_status::kSuccess, 25)}};
  Lines list;
  HopTable hops;
  StopSignal stop;
  const TraceResult result = TraceRoute("dest6.test", 40, hops, list, stop, net.services());
  EXPECT_EQ(result.end, TraceEnd::Finished);
  EXPECT_EQ(result.rowCount, 3);
  // An rtt of 3 shows as <10ms and 25 as 25ms; the address is padded to a fixed column width.
  const std::vector<std::string> expected = {
      "Hop:  1   IP:fd77::1           Time:<10ms",
      "Hop:  2   IP:*                 Time:超时",
      "Hop:  3   IP:fd77:2::2         Time:25ms",
  };
  EXPECT_EQ(list.lines, expected);
  ASSERT_EQ(net.sent.size(), 3u);
  for (size_t i = 0; i < net.sent.size(); ++i) {
    EXPECT_EQ(net.sent[i].hopLimit, i + 1);
    EXPECT_EQ(net.sent[i].address, Address(2, 2));
    // The payload is as many 'a' characters as the size argument, 40 here.
    EXPECT_EQ(net.sentData[i], std::string(40, 'a'));
  }
}

TEST(TraceRoute6, ALongAddressIsNotCutInItsColumn) {
  Scripted6 net;
  // No zero group can be compressed, so the text is 39 characters, wider than the column.
  std::array<uint8_t, 16> far = {0xfd, 0x77, 0x12, 0x34, 0x56, 0x78, 0x9a, 0xbc,
                                 0xde, 0xf0, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66};
  net.byHopLimit = {{1, From(far, ip_status::kTtlExpiredTransit, 1200)},
                    {2, From(Address(2, 2), ip_status::kSuccess, 1201)}};
  Lines list;
  HopTable hops;
  StopSignal stop;
  TraceRoute("dest6.test", 32, hops, list, stop, net.services());
  // A hop 1 reply of 1200 ms is still shown with its time.
  const std::vector<std::string> expected = {
      "Hop:  1   IP:fd77:1234:5678:9abc:def0:1122:3344:5566   Time:1200ms",
      "Hop:  2   IP:*                 Time:超时",  // too slow to show; the trace still ends
  };
  EXPECT_EQ(list.lines, expected);
}

TEST(TraceRoute6, AnUnresolvedHostIsNeverProbedAndSaysSoOnce) {
  Scripted6 net;
  Lines list;
  HopTable hops;
  StopSignal stop;
  // dest6.test is the only name the script knows, so this one fails to resolve.
  const TraceResult result = TraceRoute("nosuch6.test", 32, hops, list, stop, net.services());
  EXPECT_EQ(result.end, TraceEnd::Unresolved);
  EXPECT_TRUE(net.sent.empty());
  EXPECT_EQ(net.messages, std::vector<std::string>{"Kein Host gefunden."});
}

TEST(TraceRoute6, NoIcmpv6ServiceFailsWithTheIcmpText) {
  Scripted6 net;
  TraceServices services = net.services();
  // NoService from the IPv6 prober ends the trace as Failed with the error text and writes no
  // rows.
  services.prober6 = [](const Echo6Request&, Echo6Reply&, const WakeEvent&) {
    return EchoOutcome::NoService;
  };
  Lines list;
  HopTable hops;
  StopSignal stop;
  const TraceResult result = TraceRoute("dest6.test", 32, hops, list, stop, services);
  EXPECT_EQ(result.end, TraceEnd::Failed);
  EXPECT_EQ(result.errorText, "不能打开Icmp文件句柄");
  EXPECT_TRUE(list.lines.empty());
}

}  // namespace
}  // namespace qv
