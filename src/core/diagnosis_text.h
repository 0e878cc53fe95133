// The diagnosis in words (GBK), for the report, the terminal and the Windows program.
#pragma once

#include <string>
#include <string_view>

#include "core/diagnosis.h"

namespace qv {

// "问题在网关之前（本机、Wi-Fi、网线或路由器）" and the others.
std::string_view VerdictText(Verdict verdict);
// A short label for tables: "本地（网关之前）", "网关之外", "混合", "仅网关", "无法判断".
std::string_view VerdictLabel(Verdict verdict);
// For programs: "local", "beyond_gateway", "mixed", "gateway_only", "unknown"; and "usable",
// "limits_ping", "never_answered".
std::string_view VerdictKey(Verdict verdict);
std::string_view GatewayReferenceKey(GatewayReference reference);
inline constexpr size_t kGatewayReferenceCount = 3;

// What the gateway's answers were worth, or empty when they were a plain reference.
std::string_view GatewayNote(GatewayReference reference);

// One sentence at the top of a report, e.g.
// "外网丢包 37 次，网关正常：问题在网关之外（运营商或更远的网络）".
std::string HeadlineText(const SessionDiagnosis& diagnosis);

// One outage: "外网中断 42 秒，网关正常：问题在网关之外"; once it ended
// "外网中断 42 秒后恢复，网关正常：问题在网关之外".
std::string OutageText(int64_t durationMs, Verdict verdict, bool ended);

// The line as it stands, for a live view: the outage while the outer host is down, else the
// session's verdict so far.
std::string LineNowText(const LineNow& now);

// "12 秒", "3 分 5 秒", "2 小时 0 分", "1 天 3 小时".
std::string DurationText(int64_t durationMs);

}  // namespace qv
