/*
 * Turns diagnosis results into fixed English keys and Chinese display text: session headlines,
 * outage lines, the live line and durations. The headline speaks of losses when the outer host
 * lost any probe, else of high ping, or of a calm line; the gateway note is added in parentheses,
 * except after a loss headline whose verdict is Unknown, whose text already gives the reason.
 * Every text ends with a verdict sentence from VerdictText or says why none can be given.
 */
#include "core/diagnosis_text.h"

#include <array>

namespace qv {
namespace {

std::string Count(uint64_t n) { return std::to_string(n); }

// What the gateway did while the outer host was down, and where that puts the fault.
std::string_view OutageReading(Verdict verdict) {
  switch (verdict) {
    case Verdict::Local:
      return "网关也不通：问题在网关之前";
    case Verdict::BeyondGateway:
      return "网关正常：问题在网关之外";
    case Verdict::Mixed:
      return "网关时通时断：网关之前和网关之外都有问题";
    case Verdict::GatewayOnly:
    // GatewayOnly and Unknown both fall through to the generic "cannot tell which side" reading
    // below the switch.
    case Verdict::Unknown:
      break;
  }
  return "无法判断问题在哪一侧";
}

std::string LossHeadlineText(const SessionDiagnosis& d) {
  const LossFigures& l = d.losses;
  std::string text = "外网丢包 " + Count(l.outerLost) + " 次，";
  switch (d.headline) {
    case Verdict::BeyondGateway:
      text += "网关正常";
      break;
    case Verdict::Local:
      text += "网关同样丢包";
      break;
    case Verdict::Mixed: {
      // Mixed-verdict losses are split between the two sides, the odd one going to the
      // gateway-normal side, so the two shown counts add up to every Local, Beyond and Mixed loss:
      // mixed = 5 gives 2 and 3.
      const uint64_t mixed = l.lostBy[size_t(Verdict::Mixed)];
      text += "其中约 " + Count(l.lostBy[size_t(Verdict::Local)] + mixed / 2) +
              " 次网关同样丢包，约 " +
              Count(l.lostBy[size_t(Verdict::BeyondGateway)] + (mixed - mixed / 2)) + " 次网关正常";
      break;
    }
    // Unknown or GatewayOnly: these branches return their own reason and skip the ": verdict"
    // suffix. The order matters: a gateway that was probed but never answered is named first, then
    // no gateway probes at all, then a ping-limiting gateway, else too few losses.
    default:
      if (d.gateway == GatewayReference::NeverAnswered && l.gatewayProbes > 0) {
        return text + "网关从未回应，请检查网关地址：无法判断问题在哪一侧";
      }
      if (l.gatewayProbes == 0) return text + std::string(VerdictText(Verdict::Unknown));
      if (d.gateway == GatewayReference::LimitsPing) {
        return text + "网关限制了 ping 回应，回应太少，无法判断问题在哪一侧";
      }
      return text + "次数太少，还不能判断问题在哪一侧";
  }
  return text + "：" + std::string(VerdictText(d.headline));
}

std::string HighHeadlineText(const SessionDiagnosis& d) {
  const auto& by = d.highs.all.outerHighBy;
  // The total includes high replies with no gateway record, which only the default branch reports.
  uint64_t total = 0;
  for (uint64_t n : by) total += n;
  const uint64_t bad = by[size_t(GatewayState::Lost)] + by[size_t(GatewayState::Slow)];
  const uint64_t calm = by[size_t(GatewayState::Calm)];
  std::string text = "外网高ping " + Count(total) + " 次，其中 ";
  switch (d.headline) {
    case Verdict::BeyondGateway:
      text += Count(calm) + " 次网关正常";
      break;
    case Verdict::Local:
      text += Count(bad) + " 次网关同时丢包或变慢";
      break;
    case Verdict::Mixed:
      text += Count(bad) + " 次网关同时丢包或变慢，" + Count(calm) + " 次网关正常";
      break;
    default:
      text += Count(by[size_t(GatewayState::NoData)]) + " 次没有网关的记录";
      break;
  }
  return text + "：" + std::string(VerdictText(d.headline));
}

std::string WithGatewayNote(std::string text, GatewayReference reference) {
  const std::string_view note = GatewayNote(reference);
  if (!note.empty()) text += "（" + std::string(note) + "）";
  return text;
}

}  // namespace

std::string_view VerdictKey(Verdict verdict) {
  // Indexed by the enum's value, so the order must match Verdict's enumerators 0 to 4;
  // GatewayReferenceKey relies on the same match.
  static constexpr std::array<std::string_view, kVerdictCount> kKeys = {
      "local", "beyond_gateway", "mixed", "gateway_only", "unknown"};
  return kKeys[size_t(verdict)];
}

std::string_view GatewayReferenceKey(GatewayReference reference) {
  static constexpr std::array<std::string_view, kGatewayReferenceCount> kKeys = {
      "usable", "limits_ping", "never_answered"};
  return kKeys[size_t(reference)];
}

std::string_view VerdictText(Verdict verdict) {
  switch (verdict) {
    case Verdict::Local:
      return "问题在网关之前（本机、Wi-Fi、网线或路由器）";
    case Verdict::BeyondGateway:
      return "问题在网关之外（运营商或更远的网络）";
    case Verdict::Mixed:
      return "网关之前和网关之外都有问题";
    case Verdict::GatewayOnly:
      return "只有网关不回应，外网正常（路由器可能限制了 ping）";
    case Verdict::Unknown:
      break;
  }
  return "同一时间没有另一目标的记录，无法判断";
}

std::string_view VerdictLabel(Verdict verdict) {
  switch (verdict) {
    case Verdict::Local:
      return "本地（网关之前）";
    case Verdict::BeyondGateway:
      return "网关之外";
    case Verdict::Mixed:
      return "混合";
    case Verdict::GatewayOnly:
      return "仅网关";
    case Verdict::Unknown:
      break;
  }
  return "无法判断";
}

std::string_view GatewayNote(GatewayReference reference) {
  switch (reference) {
    case GatewayReference::LimitsPing:
      return "网关限制了 ping 回应，只按它自己的常态判断";
    case GatewayReference::NeverAnswered:
      return "网关从未回应，请检查网关地址";
    case GatewayReference::Usable:
      break;
  }
  return {};
}

std::string HeadlineText(const SessionDiagnosis& d) {
  if (!d.anyTrouble) {
    std::string text = "外网没有丢包，也没有高ping";
    // A calm outer host with gateway losses still reports them, since those losses did not reach
    // the outer host.
    if (d.losses.gatewayLost > 0) {
      text += "；网关丢包 " + Count(d.losses.gatewayLost) + " 次，外网未受影响";
    }
    return WithGatewayNote(text, d.gateway);
  }
  // Losses take precedence over high ping when the outer host had both.
  if (d.losses.outerLost > 0) {
    // An unknown verdict already says why.
    if (d.headline == Verdict::Unknown) return LossHeadlineText(d);
    return WithGatewayNote(LossHeadlineText(d), d.gateway);
  }
  return WithGatewayNote(HighHeadlineText(d), d.gateway);
}

std::string OutageText(int64_t durationMs, Verdict verdict, bool ended) {
  return "外网中断 " + DurationText(durationMs) + (ended ? "后恢复，" : "，") +
         std::string(OutageReading(verdict));
}

std::string LineNowText(const LineNow& now) {
  // A live outage is still going, so it is never worded as recovered.
  if (now.outerDown) {
    return WithGatewayNote(OutageText(now.outageMs, now.verdict, false), now.gateway);
  }
  if (!now.anyTrouble) return WithGatewayNote("外网正常", now.gateway);
  return WithGatewayNote("外网恢复正常；此前：" + std::string(VerdictText(now.verdict)),
                         now.gateway);
}

std::string DurationText(int64_t durationMs) {
  // Adding 500 rounds to the nearest second: 59,500 ms becomes 60 s and so "1 分 0 秒". Each range
  // shows two units, dropping the smaller ones: 3,725,000 ms is 3725 s, shown as 1 hour 2 minutes.
  const int64_t s = (durationMs + 500) / 1000;
  if (s < 60) return Count(uint64_t(s)) + " 秒";
  if (s < 3600) return Count(uint64_t(s / 60)) + " 分 " + Count(uint64_t(s % 60)) + " 秒";
  if (s < 86400) return Count(uint64_t(s / 3600)) + " 小时 " + Count(uint64_t(s / 60 % 60)) + " 分";
  return Count(uint64_t(s / 86400)) + " 天 " + Count(uint64_t(s / 3600 % 24)) + " 小时";
}

}  // namespace qv
