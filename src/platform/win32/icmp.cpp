#include "platform/icmp.h"

// clang-format off
#include <winsock2.h>
#include <ws2tcpip.h>
#include <iphlpapi.h>
#include <icmpapi.h>
// clang-format on

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "platform/win32/echo_threads.h"

namespace qv {

namespace {

// One echo, sent synchronously on a pool thread that shares ownership of everything the
// service touches. Asynchronous IcmpSendEcho2 (with an event) was tried first: under Wine the
// reply area and the status block are written by the thread that started the request, after
// its event may already have fired, and processes using it died now and then with a corrupted
// heap. A synchronous call has finished with its memory when it returns, so the only rule
// left is that the job outlives its call, which the shared ownership makes so.
class EchoJob : public EchoWork {
 public:
  EchoJob(const EchoRequest& request)
      : payload_(request.payload),
        address_(request.address),
        ttl_(request.ttl),
        timeoutMs_(request.timeoutMs),
        area_((sizeof(ICMP_ECHO_REPLY) + std::max(payload_.size(), kLargestWorkerRequest) +
               kErrorMessageLength) /
                  sizeof(ICMP_ECHO_REPLY) +
              1) {}

  void Call() override {
    const HANDLE icmp = IcmpCreateFile();
    if (icmp == INVALID_HANDLE_VALUE) {
      noService_ = true;
    } else {
      IP_OPTION_INFORMATION options{};
      options.Ttl = ttl_;
      const WORD size = WORD(std::min<size_t>(payload_.size(), 0xffff));
      const DWORD count =
          IcmpSendEcho2(icmp, nullptr, nullptr, nullptr, address_, payload_.data(), size,
                        ttl_ ? &options : nullptr, area_.data(), AreaLength(), timeoutMs_);
      reply_ = Parse(count, count == 0 ? GetLastError() : 0);
      IcmpCloseHandle(icmp);
    }
  }

  // After `done`.
  bool noService() const { return noService_; }
  const EchoReply& reply() const { return reply_; }

 private:
  DWORD AreaLength() const { return DWORD(area_.size() * sizeof(ICMP_ECHO_REPLY)); }

  EchoReply Parse(DWORD count, DWORD lastError) const {
    EchoReply result;
    const ICMP_ECHO_REPLY& first = area_.front();
    if (count == 0) {
      result.status = FailureStatus(first, lastError);
      return result;
    }
    result.address = first.Address;
    result.status = first.Status;
    result.roundTripTime = first.RoundTripTime;
    result.dataSize = first.DataSize;
    result.ttl = first.Options.Ttl;
    result.tos = first.Options.Tos;
    result.flags = first.Options.Flags;
    return result;
  }

  // A call that gives no reply leaves its IP_STATUS in GetLastError (Windows) or in the
  // reply record (Wine writes both); other errors have no status.
  static uint32_t FailureStatus(const ICMP_ECHO_REPLY& first, DWORD lastError) {
    if (first.Status != 0) return first.Status;
    if (lastError >= IP_STATUS_BASE && lastError <= IP_GENERAL_FAILURE) return lastError;
    return ip_status::kGeneralFailure;
  }

  std::string payload_;  // the service reads it during the call
  const uint32_t address_;
  const uint8_t ttl_;
  const uint32_t timeoutMs_;
  std::vector<ICMP_ECHO_REPLY> area_;  // aligned reply area
  EchoReply reply_;
  bool noService_ = false;
};

}  // namespace

EchoOutcome SendEcho(const EchoRequest& request, EchoReply& reply, const WakeEvent* cancel) {
  if (cancel != nullptr && cancel->IsSet()) return EchoOutcome::Cancelled;
  auto job = std::make_shared<EchoJob>(request);
  if (!job->valid()) return EchoOutcome::NoService;
  if (!RunUntilDone(job, cancel)) return EchoOutcome::Cancelled;
  if (job->noService()) return EchoOutcome::NoService;
  reply = job->reply();
  return EchoOutcome::Finished;
}

std::string IcmpUnavailableReason() {
  const HANDLE icmp = IcmpCreateFile();
  if (icmp == INVALID_HANDLE_VALUE) return "cannot open the system's ICMP service";
  IcmpCloseHandle(icmp);
  return {};
}

void WaitForAbandonedEchoes() { EchoPool().WaitUntilNone(); }  // at most a time-out

}  // namespace qv
