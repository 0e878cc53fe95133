#include "core/diagnosis_text.h"

#include <array>

namespace qv {
namespace {

std::string Count(uint64_t n) { return std::to_string(n); }

uint64_t Sum(const std::array<uint64_t, kOtherStateCount>& by) {
  uint64_t sum = 0;
  for (uint64_t n : by) sum += n;
  return sum;
}

}  // namespace

std::string_view VerdictText(Verdict verdict) {
  switch (verdict) {
    case Verdict::Local: return "问题在网关之前（本机、Wi-Fi、网线或路由器）";
    case Verdict::BeyondGateway: return "问题在网关之外（运营商或更远的网络）";
    case Verdict::Mixed: return "网关之前和网关之外都有问题";
    case Verdict::GatewayOnly: return "只有网关不回应，外网正常（路由器可能限制了 ping）";
    case Verdict::Unknown: break;
  }
  return "同一时间没有另一目标的记录，无法判断";
}

std::string_view VerdictLabel(Verdict verdict) {
  switch (verdict) {
    case Verdict::Local: return "本地（网关之前）";
    case Verdict::BeyondGateway: return "网关之外";
    case Verdict::Mixed: return "混合";
    case Verdict::GatewayOnly: return "仅网关";
    case Verdict::Unknown: break;
  }
  return "无法判断";
}

std::string HeadlineText(const SessionDiagnosis& d) {
  const size_t outer = Index(ProbeTarget::Outer);
  const uint64_t losses = Sum(d.lossesBy[outer]);
  const bool byLosses = losses > 0;
  const auto& by = byLosses ? d.lossesBy[outer] : d.highBy[outer];
  const uint64_t total = Sum(by);
  if (total == 0) {
    std::string text = "外网没有丢包，也没有高ping";
    const uint64_t gatewayLosses = Sum(d.lossesBy[Index(ProbeTarget::Gateway)]);
    if (gatewayLosses > 0) {
      text += "；网关丢包 " + Count(gatewayLosses) + " 次，外网未受影响";
    }
    return text;
  }
  const uint64_t bad = by[size_t(OtherState::Lost)] + by[size_t(OtherState::Slow)];
  const uint64_t calm = by[size_t(OtherState::Calm)];
  std::string text = std::string(byLosses ? "外网丢包 " : "外网高ping ") + Count(total) + " 次，其中 ";
  switch (d.headline) {
    case Verdict::BeyondGateway: text += Count(calm) + " 次网关正常"; break;
    case Verdict::Local: text += Count(bad) + " 次网关同时丢包或变慢"; break;
    case Verdict::Mixed:
      text += Count(bad) + " 次网关同时丢包或变慢，" + Count(calm) + " 次网关正常";
      break;
    default: text += Count(by[size_t(OtherState::NoData)]) + " 次没有网关的记录"; break;
  }
  return text + "：" + std::string(VerdictText(d.headline));
}

std::string DurationText(int64_t durationMs) {
  const int64_t s = (durationMs + 500) / 1000;
  if (s < 60) return Count(uint64_t(s)) + " 秒";
  if (s < 3600) return Count(uint64_t(s / 60)) + " 分 " + Count(uint64_t(s % 60)) + " 秒";
  if (s < 86400) return Count(uint64_t(s / 3600)) + " 小时 " + Count(uint64_t(s / 60 % 60)) + " 分";
  return Count(uint64_t(s / 86400)) + " 天 " + Count(uint64_t(s / 3600 % 24)) + " 小时";
}

}  // namespace qv
