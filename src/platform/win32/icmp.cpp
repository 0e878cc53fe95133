#include "platform/icmp.h"

// clang-format off
#include <winsock2.h>
#include <ws2tcpip.h>
#include <iphlpapi.h>
#include <icmpapi.h>
// clang-format on

#include <algorithm>
#include <vector>

namespace qv {

namespace {

// Room for the reply record, the echoed data of the largest request a worker sends, and the
// 8 bytes of an ICMP error message.
constexpr size_t kLargestWorkerRequest = 1024;
constexpr size_t kErrorMessageLength = 8;

class IcmpHandle {
 public:
  IcmpHandle() : handle_(IcmpCreateFile()) {}
  IcmpHandle(const IcmpHandle&) = delete;
  IcmpHandle& operator=(const IcmpHandle&) = delete;
  ~IcmpHandle() {
    if (valid()) IcmpCloseHandle(handle_);
  }
  bool valid() const { return handle_ != INVALID_HANDLE_VALUE; }
  HANDLE get() const { return handle_; }

 private:
  HANDLE handle_;
};

// IcmpSendEcho returns 0 for every failure. The IP_STATUS is then in GetLastError (Windows)
// or in the reply record (Wine writes both); any other error has no status of its own.
uint32_t FailureStatus(const ICMP_ECHO_REPLY& first, DWORD lastError) {
  if (first.Status != 0) return first.Status;
  if (lastError >= IP_STATUS_BASE && lastError <= IP_GENERAL_FAILURE) return lastError;
  return ip_status::kGeneralFailure;
}

}  // namespace

bool SendEcho(const EchoRequest& request, EchoReply& reply) {
  IcmpHandle icmp;
  if (!icmp.valid()) return false;
  const WORD requestSize = WORD(std::min<size_t>(request.payload.size(), 0xffff));
  const size_t areaSize = sizeof(ICMP_ECHO_REPLY) +
                          std::max<size_t>(requestSize, kLargestWorkerRequest) +
                          kErrorMessageLength;
  std::vector<ICMP_ECHO_REPLY> area(areaSize / sizeof(ICMP_ECHO_REPLY) + 1);  // aligned
  IP_OPTION_INFORMATION options{};
  options.Ttl = request.ttl;
  const DWORD count = IcmpSendEcho(
      icmp.get(), request.address, const_cast<char*>(request.payload.data()), requestSize,
      request.ttl != 0 ? &options : nullptr, area.data(), DWORD(areaSize), request.timeoutMs);
  const DWORD lastError = GetLastError();
  const ICMP_ECHO_REPLY& first = area.front();
  EchoReply result;
  if (count == 0) {
    result.status = FailureStatus(first, lastError);
  } else {
    result.address = first.Address;
    result.status = first.Status;
    result.roundTripTime = first.RoundTripTime;
    result.dataSize = first.DataSize;
    result.ttl = first.Options.Ttl;
    result.tos = first.Options.Tos;
    result.flags = first.Options.Flags;
  }
  reply = result;
  return true;
}

}  // namespace qv
