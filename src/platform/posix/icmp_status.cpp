#include "platform/posix/icmp_status.h"

#include <span>

#include "platform/icmp.h"
#include "platform/posix/icmp6_packet.h"

namespace qv {

namespace {

constexpr int kAnyCode = -1;

// One row of a family's table: the first row that matches a message gives its status.
struct StatusRule {
  uint8_t type;
  int code;  // kAnyCode: every code of the type that no row above names
  uint32_t status;
};

// Destination unreachable is type 3. Codes 9, 10 and 13 (administratively prohibited) have
// no IP_STATUS of their own; they say the host cannot be reached.
constexpr StatusRule kIcmpRules[] = {
    {0, kAnyCode, ip_status::kSuccess},
    {3, 0, ip_status::kDestNetUnreachable},   // network unreachable
    {3, 6, ip_status::kDestNetUnreachable},   // network unknown
    {3, 11, ip_status::kDestNetUnreachable},  // network unreachable for the type of service
    {3, 2, ip_status::kDestProtUnreachable},
    {3, 3, ip_status::kDestPortUnreachable},
    {3, 4, ip_status::kPacketTooBig},  // fragmentation needed but DF set
    {3, 5, ip_status::kBadRoute},      // source route failed
    {3, kAnyCode, ip_status::kDestHostUnreachable},
    {4, kAnyCode, ip_status::kSourceQuench},
    {11, 0, ip_status::kTtlExpiredTransit},
    {11, kAnyCode, ip_status::kTtlExpiredReassem},
    {12, kAnyCode, ip_status::kParamProblem},
};

// Destination unreachable is type 1, as the Windows ICMPv6 service reports its codes.
constexpr StatusRule kIcmp6Rules[] = {
    {kEcho6Reply, kAnyCode, ip_status::kSuccess},
    {1, 0, ip_status::kDestNetUnreachable},   // no route to destination
    {1, 1, ip_status::kDestProtUnreachable},  // administratively prohibited
    {1, 2, ip_status::kDestScopeMismatch},    // beyond the scope of the source address
    {1, 4, ip_status::kDestPortUnreachable},
    {1, kAnyCode, ip_status::kDestHostUnreachable},  // address unreachable, policy, reject
    {2, kAnyCode, ip_status::kPacketTooBig},
    {3, 0, ip_status::kTtlExpiredTransit},
    {3, kAnyCode, ip_status::kTtlExpiredReassem},
    {4, kAnyCode, ip_status::kParamProblem},
};

uint32_t StatusFrom(std::span<const StatusRule> rules, uint8_t type, uint8_t code) {
  for (const StatusRule& rule : rules) {
    if (rule.type == type && (rule.code == kAnyCode || rule.code == code)) return rule.status;
  }
  return ip_status::kGeneralFailure;
}

}  // namespace

uint32_t StatusFromIcmp(uint8_t type, uint8_t code) { return StatusFrom(kIcmpRules, type, code); }

uint32_t StatusFromIcmp6(uint8_t type, uint8_t code) { return StatusFrom(kIcmp6Rules, type, code); }

}  // namespace qv
