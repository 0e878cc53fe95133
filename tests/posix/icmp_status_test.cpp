// What each ICMP and ICMPv6 message becomes as an IP_STATUS code, code by code.
#include "platform/posix/icmp_status.h"

#include <gtest/gtest.h>

#include <span>

#include "platform/icmp.h"

namespace qv {
namespace {

// One row: an ICMP type and code and the status they must map to.
struct Case {
  uint8_t type, code;
  uint32_t status;
};

// Runs one converter over a table, naming the type and code of any row that fails.
void ExpectStatuses(uint32_t (*statusFrom)(uint8_t, uint8_t), std::span<const Case> table) {
  for (const Case& c : table) {
    EXPECT_EQ(statusFrom(c.type, c.code), c.status) << int(c.type) << "/" << int(c.code);
  }
}

TEST(IcmpStatus, EachKindHasTheWindowsCode) {
  // The unreachable codes fold into a few statuses, each code going either to the network or to
  // the host status, and types that answer none of our requests map to general failure, among them
  // 129, the echo reply only in ICMPv6.
  const Case table[] = {
      {0, 0, ip_status::kSuccess},
      {3, 0, ip_status::kDestNetUnreachable},
      {3, 1, ip_status::kDestHostUnreachable},
      {3, 2, ip_status::kDestProtUnreachable},
      {3, 3, ip_status::kDestPortUnreachable},
      {3, 4, ip_status::kPacketTooBig},
      {3, 5, ip_status::kBadRoute},
      {3, 6, ip_status::kDestNetUnreachable},
      {3, 7, ip_status::kDestHostUnreachable},
      {3, 9, ip_status::kDestHostUnreachable},
      {3, 10, ip_status::kDestHostUnreachable},
      {3, 11, ip_status::kDestNetUnreachable},
      {3, 12, ip_status::kDestHostUnreachable},
      {3, 13, ip_status::kDestHostUnreachable},
      {4, 0, ip_status::kSourceQuench},
      {11, 0, ip_status::kTtlExpiredTransit},
      {11, 1, ip_status::kTtlExpiredReassem},
      {12, 0, ip_status::kParamProblem},
      {12, 1, ip_status::kParamProblem},
      {8, 0, ip_status::kGeneralFailure},    // an echo request is no answer
      {5, 0, ip_status::kGeneralFailure},    // a redirect quotes nothing of ours
      {129, 0, ip_status::kGeneralFailure},  // the ICMPv6 echo reply's type
  };
  ExpectStatuses(StatusFromIcmp, table);
}

TEST(Icmp6Status, EachKindHasTheWindowsCode) {
  // Here 129 is the success and type 0 a failure; unreachable code 2 has its own scope mismatch
  // status, and 128, our own echo request, is no answer.
  const Case table[] = {
      {129, 0, ip_status::kSuccess},
      {1, 0, ip_status::kDestNetUnreachable},
      {1, 1, ip_status::kDestProtUnreachable},
      {1, 2, ip_status::kDestScopeMismatch},
      {1, 3, ip_status::kDestHostUnreachable},
      {1, 4, ip_status::kDestPortUnreachable},
      {1, 5, ip_status::kDestHostUnreachable},
      {1, 6, ip_status::kDestHostUnreachable},
      {2, 0, ip_status::kPacketTooBig},
      {3, 0, ip_status::kTtlExpiredTransit},
      {3, 1, ip_status::kTtlExpiredReassem},
      {4, 0, ip_status::kParamProblem},
      {4, 2, ip_status::kParamProblem},
      {128, 0, ip_status::kGeneralFailure},
      {0, 0, ip_status::kGeneralFailure},  // not an echo reply in ICMPv6
  };
  ExpectStatuses(StatusFromIcmp6, table);
}

}  // namespace
}  // namespace qv
