// One ICMP echo request and its reply, with the Windows IP_STATUS codes on every platform.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/wake_event.h"

namespace qv {

// IP_STATUS codes (the Windows ICMP service's names).
namespace ip_status {
inline constexpr uint32_t kSuccess = 0;
inline constexpr uint32_t kBufTooSmall = 11001;
inline constexpr uint32_t kDestNetUnreachable = 11002;
inline constexpr uint32_t kDestHostUnreachable = 11003;
inline constexpr uint32_t kDestProtUnreachable = 11004;
inline constexpr uint32_t kDestPortUnreachable = 11005;
inline constexpr uint32_t kNoResources = 11006;
inline constexpr uint32_t kBadOption = 11007;
inline constexpr uint32_t kHwError = 11008;
inline constexpr uint32_t kPacketTooBig = 11009;
inline constexpr uint32_t kReqTimedOut = 11010;
inline constexpr uint32_t kBadReq = 11011;
inline constexpr uint32_t kBadRoute = 11012;
inline constexpr uint32_t kTtlExpiredTransit = 11013;
inline constexpr uint32_t kTtlExpiredReassem = 11014;
inline constexpr uint32_t kParamProblem = 11015;
inline constexpr uint32_t kSourceQuench = 11016;
inline constexpr uint32_t kOptionTooBig = 11017;
inline constexpr uint32_t kBadDestination = 11018;
inline constexpr uint32_t kGeneralFailure = 11050;
}  // namespace ip_status

// The reply record of one echo (the fields of the platform's ICMP_ECHO_REPLY that the
// program reads).
struct EchoReply {
  uint32_t address = 0;        // replying host, network byte order
  uint32_t status = 0;         // an ip_status code
  uint32_t roundTripTime = 0;  // whole milliseconds; meaningful when status is kSuccess
  uint16_t dataSize = 0;       // bytes of echoed data
  uint8_t ttl = 0;
  uint8_t tos = 0;
  uint8_t flags = 0;
};

struct EchoRequest {
  uint32_t address = 0;      // destination, network byte order
  std::string_view payload;  // request data; its length is the request size
  uint8_t ttl = 0;           // 0: the system's default
  uint32_t timeoutMs = 500;  // how long to wait for an answer
};

enum class EchoOutcome {
  Finished,   // `reply` holds the answer, an error about the request, or kReqTimedOut
  NoService,  // the ICMP service cannot be opened at all (on Linux: neither an ICMP
              // datagram socket nor a raw socket is permitted)
  Cancelled,  // `cancel` was set before an answer came
};

// Sends one echo request and waits for its reply, an ICMP error about it, the end of the
// wait (kReqTimedOut) or `cancel`. `reply` is written only for Finished.
EchoOutcome SendEcho(const EchoRequest& request, EchoReply& reply,
                     const WakeEvent* cancel = nullptr);

// An ICMPv6 echo request and what came back about it. IPv6 errors carry the same IP_STATUS
// codes as the Windows ICMPv6 service gives them: no route kDestNetUnreachable, address
// unreachable kDestHostUnreachable, administratively prohibited 11004, beyond the source's
// scope 11045, port unreachable kDestPortUnreachable, packet too big kPacketTooBig, hop limit
// exceeded kTtlExpiredTransit (reassembly kTtlExpiredReassem), parameter problem
// kParamProblem, no answer within the wait kReqTimedOut.
struct Echo6Request {
  std::array<uint8_t, 16> address{};  // destination, network byte order
  uint32_t scopeId = 0;               // interface of a link-local destination; 0: none
  std::string_view payload;
  uint8_t hopLimit = 0;  // 0: the system's default
  uint32_t timeoutMs = 500;
};

struct Echo6Reply {
  std::array<uint8_t, 16> address{};  // replying host; all zero when nobody answered
  uint32_t status = 0;                // an ip_status code
  uint32_t roundTripTime = 0;         // whole milliseconds
  uint16_t dataSize = 0;              // bytes of echoed data
};

namespace ip_status {
inline constexpr uint32_t kDestScopeMismatch = 11045;  // IPv6 only
}  // namespace ip_status

// SendEcho for IPv6: the same outcomes; NoService also when this system has no IPv6 echo
// at all (Icmp6UnavailableReason says why).
EchoOutcome SendEcho6(const Echo6Request& request, Echo6Reply& reply,
                      const WakeEvent* cancel = nullptr);

// Empty when this process can send ICMPv6 echo requests; otherwise why not (UTF-8): no IPv6
// on this system, or no permission.
std::string Icmp6UnavailableReason();

// Empty when this process may send echo requests; otherwise why not and what to do about it
// (UTF-8, for the terminal), e.g. that Linux needs root, CAP_NET_RAW or a ping group.
std::string IcmpUnavailableReason();

// Waits until every request that a cancel gave up has ended (at most its time-out). The
// front end calls it once before the process exits: on Windows a request still pending then
// can stop the system's ICMP service; elsewhere nothing is pending and it returns at once.
void WaitForAbandonedEchoes();

}  // namespace qv
