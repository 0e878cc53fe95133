// ProbeOnce and SendEcho through IcmpSendEcho, to loopback only.
#include <gtest/gtest.h>

#include <string>

#include "core/probe.h"
#include "platform/icmp.h"

namespace qv {
namespace {

constexpr uint32_t kLoopback = 0x0100007f;  // 127.0.0.1, network byte order

TEST(ProbeLoopback, AnswersWithSuccess) {
  std::string target = "127.0.0.1";
  std::string statusText;
  EchoReply reply;
  EXPECT_EQ(ProbeOnce(target, std::string(32, ' '), reply, 1000, true, statusText), 0);
  EXPECT_EQ(target, "127.0.0.1");
  EXPECT_EQ(statusText, "网络可通");
  EXPECT_EQ(reply.status, 0u);
  EXPECT_EQ(reply.address, kLoopback);
  EXPECT_EQ(reply.dataSize, 32u);
  EXPECT_LT(reply.roundTripTime, 100u);
}

// The reply area has room for the largest request a worker sends; a TTL travels as an IP
// option.
TEST(ProbeLoopback, LargestRequestWithTtlFits) {
  EchoRequest request;
  const std::string payload(1024, ' ');
  request.address = kLoopback;
  request.payload = payload;
  request.ttl = 1;
  request.timeoutMs = 1000;
  EchoReply reply;
  ASSERT_EQ(SendEcho(request, reply), EchoOutcome::Finished);
  EXPECT_EQ(reply.status, 0u);
  EXPECT_EQ(reply.dataSize, 1024u);
}

TEST(ProbeLoopback, SystemProberProbes) {
  std::string target = "127.0.0.1";
  std::string statusText;
  EchoReply reply;
  EXPECT_EQ(SystemProber()(target, std::string(32, ' '), reply, statusText, WakeEvent()), 0);
  EXPECT_EQ(statusText, "网络可通");
}

}  // namespace
}  // namespace qv
