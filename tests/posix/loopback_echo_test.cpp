// Echo requests to this host itself (no other address is ever probed here).
#include <arpa/inet.h>
#include <gtest/gtest.h>

#include "platform/icmp.h"

namespace qv {
namespace {

EchoOutcome Echo(uint32_t address, EchoReply& reply) {
  EchoRequest request;
  request.address = address;
  request.payload = "0123456789abcdef0123456789abcdef";
  request.timeoutMs = 2000;
  return SendEcho(request, reply);
}

// 0.0.0.0 reaches this host; the reply comes from 127.0.0.1 and is this request's reply.
TEST(LoopbackEcho, ARequestToTheAnyAddressTakesItsReplyFromLoopback) {
  EchoReply reply;
  const EchoOutcome outcome = Echo(htonl(INADDR_ANY), reply);
  if (outcome == EchoOutcome::NoService) GTEST_SKIP() << "no permission to send ICMP";
  ASSERT_EQ(outcome, EchoOutcome::Finished);
  EXPECT_EQ(reply.status, ip_status::kSuccess);
  EXPECT_EQ(reply.address, htonl(INADDR_LOOPBACK));
  EXPECT_EQ(reply.dataSize, 32u);
}

// The thread's socket serves one request after another.
TEST(LoopbackEcho, RequestsInARowEachGetTheirReply) {
  for (int i = 0; i < 3; ++i) {
    EchoReply reply;
    const EchoOutcome outcome = Echo(htonl(INADDR_LOOPBACK), reply);
    if (outcome == EchoOutcome::NoService) GTEST_SKIP() << "no permission to send ICMP";
    ASSERT_EQ(outcome, EchoOutcome::Finished);
    EXPECT_EQ(reply.status, ip_status::kSuccess) << i;
  }
}

}  // namespace
}  // namespace qv
