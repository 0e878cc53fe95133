/*
 * Maps ICMP status codes to their texts and runs a single probe: resolve the target, send one echo
 * in the resolved address's family, and report the reply's status. ProbeOnce writes the resolved
 * address back into the caller's target string, so a worker resolves a name once and then probes
 * the address. SystemProber wraps ProbeOnce in a Prober that always uses the worker time-out and
 * the family captured when it was made. PacketSizeFromText clamps a typed size into the allowed
 * payload range.
 */
#include "core/probe.h"

#include <algorithm>
#include <array>
#include <utility>

#include "platform/resolve.h"
#include "util/conversions.h"

namespace qv {

namespace {

// Used when the time-out is not given or not positive. For example, timeoutGiven true with 0 gives
// 500, and 1200 stays 1200.
constexpr uint32_t kDefaultWaitMs = 500;    // when no usable time-out is given
constexpr int32_t kWorkerTimeoutMs = 5000;  // what a probe worker waits for each reply
constexpr std::string_view kNoIcmpText = "0xffffffff";
constexpr int32_t kMinPacketSize = 32;
constexpr int32_t kMaxPacketSize = 1024;

// Scanned linearly and matched on the first equal code, so the order of the entries does not
// matter.
constexpr std::array<std::pair<uint32_t, std::string_view>, 20> kStatusTexts{{
    {ip_status::kSuccess, "网络可通"},
    {ip_status::kBufTooSmall, "缓存太小"},
    {ip_status::kDestNetUnreachable, "目标网络不可到达"},
    {ip_status::kDestHostUnreachable, "目标主机不可到达"},
    {ip_status::kDestProtUnreachable, "目标地协议不可到达"},
    {ip_status::kDestPortUnreachable, "目标端口不可到达"},
    {ip_status::kNoResources, "IP资源不足"},
    {ip_status::kBadOption, "错误的IP选项"},
    {ip_status::kHwError, "硬件错误"},
    {ip_status::kPacketTooBig, "信息包太大"},
    {ip_status::kReqTimedOut, "请求超时"},
    {ip_status::kBadReq, "错误请求"},
    {ip_status::kBadRoute, "错误路由"},
    {ip_status::kTtlExpiredTransit, "TTL终止传输"},
    {ip_status::kTtlExpiredReassem, "TTL终止重新组装"},
    {ip_status::kParamProblem, "参数有问题"},
    {ip_status::kSourceQuench, "资源结束"},
    {ip_status::kOptionTooBig, "选项太大"},
    {ip_status::kBadDestination, "错误目的地"},
    {ip_status::kGeneralFailure, "常规失败"},
}};

}  // namespace

std::string_view StatusText(uint32_t status) {
  for (const auto& [code, text] : kStatusTexts) {
    if (code == status) return text;
  }
  // A default string_view, which is empty, for any code not in the table.
  return {};
}

namespace {

// The echo in the resolved address's family; IPv4 exactly as it always was.
EchoOutcome SendEchoTo(const IpAddress& address, std::string_view payload, uint32_t timeoutMs,
                       EchoReply& answer, const WakeEvent* cancel) {
  if (address.family == IpFamily::V4) {
    EchoRequest request;
    request.address = address.v4;
    request.payload = payload;
    request.timeoutMs = timeoutMs;
    // The IPv4 path fills the caller's reply directly.
    return SendEcho(request, answer, cancel);
  }
  Echo6Request request;
  request.address = address.v6;
  request.scopeId = address.scopeId;
  request.payload = payload;
  request.timeoutMs = timeoutMs;
  // A separate IPv6 reply is copied into `answer` only when the echo finished, so a missing
  // service or a cancel leaves `answer` untouched.
  Echo6Reply reply6;
  const EchoOutcome outcome = SendEcho6(request, reply6, cancel);
  if (outcome == EchoOutcome::Finished) {
    // Reset first, so the fields an IPv6 reply does not carry keep their defaults instead of
    // values from an earlier echo.
    answer = EchoReply{};
    answer.status = reply6.status;
    answer.roundTripTime = reply6.roundTripTime;
    answer.dataSize = reply6.dataSize;
  }
  return outcome;
}

}  // namespace

int32_t ProbeOnce(std::string& target, std::string_view payload, EchoReply& reply,
                  int32_t timeoutMs, bool timeoutGiven, std::string& statusText,
                  const WakeEvent* cancel, FamilyChoice family) {
  const auto resolved = ResolveAddress(target, family, cancel);
  // Returns before anything is sent, with reply and statusText unchanged.
  if (!resolved) return -1;
  // Later probes of the caller then use the address without another lookup.
  target = resolved->text;
  const uint32_t waitMs = timeoutGiven && timeoutMs > 0 ? uint32_t(timeoutMs) : kDefaultWaitMs;
  EchoReply answer;
  // The reply goes to a local first, so only a finished echo ever reaches the caller's `reply`.
  switch (SendEchoTo(*resolved, payload, waitMs, answer, cancel)) {
    case EchoOutcome::NoService:
      statusText = kNoIcmpText;
      return -1;
    case EchoOutcome::Cancelled:
      return -1;
    case EchoOutcome::Finished:
      break;
  }
  reply = answer;
  statusText = StatusText(reply.status);
  // The status code is returned as a signed number; an unknown code still returns its value, with
  // empty statusText.
  return int32_t(reply.status);
}

Prober SystemProber(FamilyChoice family) {
  return [family](std::string& target, std::string_view payload, EchoReply& reply,
                  std::string& statusText, const WakeEvent& cancel) {
    // `timeoutGiven` is true and 5000 is positive, so the 500 ms default never applies here;
    // `cancel` is passed by address so the stop event can end the wait.
    return ProbeOnce(target, payload, reply, kWorkerTimeoutMs, true, statusText, &cancel, family);
  };
}

int32_t PacketSizeFromText(std::string_view text) {
  // For example, "2000" gives 1024 and "10" gives 32.
  return std::clamp(TextToInt(text), kMinPacketSize, kMaxPacketSize);
}

}  // namespace qv
