// Whether a target text can be probed here at all, asked once before a session starts, so
// that an address this system cannot reach is refused with its reason instead of being
// counted as a loss every second.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "platform/ip_address.h"

namespace qv {

enum class TargetProblem {
  None,             // a name or address to probe (a name may still fail to resolve later)
  Ipv6Unavailable,  // an IPv6 address, or -6, on a system without ICMPv6 echo
  UnknownZone,      // an IPv6 address whose zone names no interface here
  WrongFamily,      // an IPv6 address with IPv4 only chosen, or an IPv4 one with IPv6 only
};

// `ipv6Problem` says why this system cannot send ICMPv6 echo requests (empty: it can); it is
// asked only when the target needs IPv6.
TargetProblem CheckTarget(std::string_view address, FamilyChoice family,
                          const std::function<std::string()>& ipv6Problem);

// The message of a problem for `address` (GBK, for the window's message box).
std::string TargetProblemText(TargetProblem problem, std::string_view address);

// The text the Windows program shows when it has no IPv6 echo (GBK).
inline constexpr std::string_view kIpv6UnavailableText =
    "此系统上IPv6不可用，无法测试IPv6地址。";

}  // namespace qv
