#include "platform/posix/icmp_status.h"

#include "platform/icmp.h"
#include "platform/posix/icmp6_packet.h"

namespace qv {

namespace {

// Destination unreachable (type 3), by code. Codes 9, 10 and 13 (administratively
// prohibited) have no IP_STATUS of their own; they say the host cannot be reached.
uint32_t StatusFromUnreachable(uint8_t code) {
  switch (code) {
    case 0:   // network unreachable
    case 6:   // network unknown
    case 11:  // network unreachable for the type of service
      return ip_status::kDestNetUnreachable;
    case 2:
      return ip_status::kDestProtUnreachable;
    case 3:
      return ip_status::kDestPortUnreachable;
    case 4:  // fragmentation needed but DF set
      return ip_status::kPacketTooBig;
    case 5:  // source route failed
      return ip_status::kBadRoute;
    default:
      return ip_status::kDestHostUnreachable;
  }
}

// Destination unreachable (type 1), by code, as the Windows ICMPv6 service reports them.
uint32_t StatusFromUnreachable6(uint8_t code) {
  switch (code) {
    case 0:  // no route to destination
      return ip_status::kDestNetUnreachable;
    case 1:  // administratively prohibited
      return ip_status::kDestProtUnreachable;
    case 2:  // beyond the scope of the source address
      return ip_status::kDestScopeMismatch;
    case 4:
      return ip_status::kDestPortUnreachable;
    default:  // address unreachable, failed policy, reject route
      return ip_status::kDestHostUnreachable;
  }
}

}  // namespace

uint32_t StatusFromIcmp(uint8_t type, uint8_t code) {
  switch (type) {
    case 0:
      return ip_status::kSuccess;
    case 3:
      return StatusFromUnreachable(code);
    case 4:
      return ip_status::kSourceQuench;
    case 11:
      return code == 0 ? ip_status::kTtlExpiredTransit : ip_status::kTtlExpiredReassem;
    case 12:
      return ip_status::kParamProblem;
    default:
      return ip_status::kGeneralFailure;
  }
}

uint32_t StatusFromIcmp6(uint8_t type, uint8_t code) {
  switch (type) {
    case kEcho6Reply:
      return ip_status::kSuccess;
    case 1:
      return StatusFromUnreachable6(code);
    case 2:
      return ip_status::kPacketTooBig;
    case 3:
      return code == 0 ? ip_status::kTtlExpiredTransit : ip_status::kTtlExpiredReassem;
    case 4:
      return ip_status::kParamProblem;
    default:
      return ip_status::kGeneralFailure;
  }
}

}  // namespace qv
