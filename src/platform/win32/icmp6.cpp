// ICMPv6 echo through the system's ICMP service (Icmp6CreateFile / Icmp6SendEcho2), one
// synchronous call on the echo pool per request, exactly as the IPv4 echo runs.
#include "platform/icmp.h"

// clang-format off
#include <winsock2.h>
#include <ws2tcpip.h>
#include <iphlpapi.h>
#include <icmpapi.h>
// clang-format on

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/win32/echo_threads.h"
#include "platform/win32/icmp6_reply.h"

namespace qv {
namespace {

constexpr size_t kStatusBlockLength = 16;  // IO_STATUS_BLOCK, which the service also wants

class Echo6Job : public EchoWork {
 public:
  explicit Echo6Job(const Echo6Request& request)
      : payload_(request.payload),
        hopLimit_(request.hopLimit),
        timeoutMs_(request.timeoutMs),
        area_((kIcmp6ReplyLength + std::max(payload_.size(), kLargestWorkerRequest) +
               kErrorMessageLength + kStatusBlockLength) /
                  sizeof(uint64_t) +
              1) {
    destination_.sin6_family = AF_INET6;
    std::memcpy(&destination_.sin6_addr, request.address.data(), 16);
    destination_.sin6_scope_id = request.scopeId;
    source_.sin6_family = AF_INET6;  // the unspecified address: the system picks
  }

  void Call() override {
    const HANDLE icmp = Icmp6CreateFile();
    if (icmp == INVALID_HANDLE_VALUE) {
      parsed_.noService = true;
    } else {
      IP_OPTION_INFORMATION options{};
      options.Ttl = hopLimit_;
      const WORD size = WORD(std::min<size_t>(payload_.size(), 0xffff));
      const DWORD length = DWORD(area_.size() * sizeof(uint64_t));
      std::memset(area_.data(), 0, length);
      const DWORD count = Icmp6SendEcho2(icmp, nullptr, nullptr, nullptr, &source_,
                                         &destination_, payload_.data(), size,
                                         hopLimit_ ? &options : nullptr, area_.data(), length,
                                         timeoutMs_);
      const DWORD lastError = count == 0 ? GetLastError() : 0;
      parsed_ = ParseIcmp6Reply(reinterpret_cast<const uint8_t*>(area_.data()), length, count,
                                lastError, size);
      IcmpCloseHandle(icmp);
    }
  }

  const Icmp6Parsed& parsed() const { return parsed_; }  // after `done`

 private:
  std::string payload_;
  sockaddr_in6 destination_{};
  sockaddr_in6 source_{};
  const uint8_t hopLimit_;
  const uint32_t timeoutMs_;
  std::vector<uint64_t> area_;  // aligned reply area
  Icmp6Parsed parsed_;
};

}  // namespace

EchoOutcome SendEcho6(const Echo6Request& request, Echo6Reply& reply, const WakeEvent* cancel) {
  if (cancel != nullptr && cancel->IsSet()) return EchoOutcome::Cancelled;
  auto job = std::make_shared<Echo6Job>(request);
  if (!job->valid()) return EchoOutcome::NoService;
  if (!RunUntilDone(job, cancel)) return EchoOutcome::Cancelled;
  if (job->parsed().noService) return EchoOutcome::NoService;
  reply = job->parsed().reply;
  return EchoOutcome::Finished;
}

// One echo to this machine's own ::1 tells whether the service works at all: Wine has
// Icmp6SendEcho2 only as a stub that fails every call with ERROR_CALL_NOT_IMPLEMENTED.
std::string Icmp6UnavailableReason() {
  Echo6Request request;
  request.address[15] = 1;  // ::1
  request.payload = "qv";
  request.timeoutMs = 1000;
  Echo6Reply reply;
  if (SendEcho6(request, reply) == EchoOutcome::NoService) {
    return "the system's ICMPv6 service is not available";
  }
  return {};
}

}  // namespace qv
