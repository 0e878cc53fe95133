// One ICMP echo request and its reply, with the Windows IP_STATUS codes on every platform.
#pragma once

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

// Empty when this process may send echo requests; otherwise why not and what to do about it
// (UTF-8, for the terminal), e.g. that Linux needs root, CAP_NET_RAW or a ping group.
std::string IcmpUnavailableReason();

// Waits until every request that a cancel gave up has ended (at most its time-out). The
// front end calls it once before the process exits: on Windows a request still pending then
// can stop the system's ICMP service; elsewhere nothing is pending and it returns at once.
void WaitForAbandonedEchoes();

}  // namespace qv
