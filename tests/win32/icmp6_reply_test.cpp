// The Icmp6SendEcho2 reply area read from buffers laid out by hand as the system writes
// them, and the ICMPv6 service as Wine gives it (a stub) seen from the program.
#include "platform/win32/icmp6_reply.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "core/probe.h"
#include "platform/icmp.h"

namespace qv {
namespace {

void Put32(std::vector<uint8_t>& area, size_t offset, uint32_t value) {
  for (int i = 0; i < 4; ++i) area[offset + i] = uint8_t(value >> (8 * i));
}

// ICMPV6_ECHO_REPLY: IPV6_ADDRESS_EX {USHORT port; ULONG flowinfo; USHORT addr[8]; ULONG
// scope} packed, then ULONG Status, unsigned RoundTripTime, then the echoed data.
std::vector<uint8_t> ReplyArea(const std::array<uint8_t, 16>& from, uint32_t scope,
                               uint32_t status, uint32_t rtt, const std::string& data) {
  std::vector<uint8_t> area(36 + data.size() + 8, 0xcc);
  area[0] = area[1] = 0;     // sin6_port
  Put32(area, 2, 0);         // sin6_flowinfo
  std::memcpy(area.data() + 6, from.data(), 16);
  Put32(area, 22, scope);    // sin6_scope_id
  area[26] = area[27] = 0;   // padding before Status
  Put32(area, 28, status);
  Put32(area, 32, rtt);
  std::memcpy(area.data() + 36, data.data(), data.size());
  return area;
}

constexpr std::array<uint8_t, 16> kHost = {0xfd, 0x77, 0, 1, 0, 0, 0, 0,
                                           0,    0,    0, 0, 0, 0, 0, 2};  // fd77:1::2
constexpr std::array<uint8_t, 16> kRouter = {0xfd, 0x77, 0, 0, 0, 0, 0, 0,
                                             0,    0,    0, 0, 0, 0, 0, 1};  // fd77::1

TEST(Icmp6Reply, RecordedRepliesGiveAddressStatusAndTime) {
  struct Case {
    std::array<uint8_t, 16> from;
    uint32_t status;
    uint32_t rtt;
    uint16_t dataSize;
  };
  const Case cases[] = {
      {kHost, 0, 7, 32},                                  // the echo reply
      {kRouter, ip_status::kTtlExpiredTransit, 1, 0},     // hop limit exceeded on the way
      {kRouter, ip_status::kDestHostUnreachable, 3, 0},   // address unreachable
      {kRouter, ip_status::kDestNetUnreachable, 2, 0},    // no route
      {kHost, 0, 4999, 32},
  };
  for (const Case& c : cases) {
    const std::vector<uint8_t> area = ReplyArea(c.from, 0, c.status, c.rtt, std::string(32, ' '));
    const Icmp6Parsed parsed = ParseIcmp6Reply(area.data(), area.size(), 1, 0, 32);
    EXPECT_FALSE(parsed.noService);
    EXPECT_EQ(parsed.reply.address, c.from) << c.status;
    EXPECT_EQ(parsed.reply.status, c.status);
    EXPECT_EQ(parsed.reply.roundTripTime, c.rtt);
    EXPECT_EQ(parsed.reply.dataSize, c.dataSize);
  }
}

TEST(Icmp6Reply, ACallWithoutReplyKeepsItsStatusAndNeverPassesForAReply) {
  struct Case {
    uint32_t lastError;
    uint32_t recorded;
    bool noService;
    uint32_t status;
  };
  const Case cases[] = {
      {120, 0, true, 0},  // ERROR_CALL_NOT_IMPLEMENTED: Wine's stub
      {50, 0, true, 0},   // ERROR_NOT_SUPPORTED
      {ip_status::kReqTimedOut, 0, false, ip_status::kReqTimedOut},
      {ip_status::kGeneralFailure, 0, false, ip_status::kGeneralFailure},
      {5, ip_status::kReqTimedOut, false, ip_status::kReqTimedOut},  // status in the record
      {87, 0, false, ip_status::kGeneralFailure},  // ERROR_INVALID_PARAMETER: no status
  };
  for (const Case& c : cases) {
    const std::vector<uint8_t> area = ReplyArea({}, 0, c.recorded, 0, "");
    const Icmp6Parsed parsed = ParseIcmp6Reply(area.data(), area.size(), 0, c.lastError, 32);
    EXPECT_EQ(parsed.noService, c.noService) << c.lastError;
    if (!c.noService) {
      EXPECT_EQ(parsed.reply.status, c.status) << c.lastError;
    }
    EXPECT_EQ(parsed.reply.address, (std::array<uint8_t, 16>{})) << c.lastError;
  }
}

TEST(Icmp6Reply, AnAreaTooShortForTheRecordIsAFailure) {
  const std::vector<uint8_t> area = ReplyArea(kHost, 0, 0, 1, "");
  const Icmp6Parsed parsed = ParseIcmp6Reply(area.data(), 35, 1, 0, 32);
  EXPECT_EQ(parsed.reply.status, ip_status::kGeneralFailure);
  EXPECT_EQ(parsed.reply.address, (std::array<uint8_t, 16>{}));
}

// What this system's ICMPv6 service does decides what a probe of an IPv6 address gives:
// either a real answer from ::1, or no service at all ("0xffffffff", never a reply status
// that would pass for a loss of the line). Wine 8 is the second kind.
TEST(Icmp6Service, AProbeOfLoopbackIsAnAnswerOrNoService) {
  const bool available = Icmp6UnavailableReason().empty();
  std::string target = "::1";
  std::string statusText;
  EchoReply reply;
  const int32_t result = ProbeOnce(target, std::string(32, ' '), reply, 1000, true, statusText);
  EXPECT_EQ(target, "::1");
  if (available) {
    EXPECT_EQ(result, 0);
    EXPECT_EQ(statusText, "网络可通");
  } else {
    EXPECT_EQ(result, -1);
    EXPECT_EQ(statusText, "0xffffffff");
  }
  std::printf("ICMPv6 echo on this system: %s\n", available ? "available" : "not available");
}

}  // namespace
}  // namespace qv
