// One probe of a target: resolve, one ICMP echo, the reply's status.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/icmp.h"
#include "platform/ip_address.h"

namespace qv {

// The status text of an ip_status code; empty for an unknown code.
std::string_view StatusText(uint32_t status);

// Probes `target` (dotted address, IPv6 address or host name; a name resolves in the family
// `family` chooses). After a good lookup `target` holds the address text (dotted, or IPv6
// with its zone as given). An IPv6 answer is an ICMPv6 echo whose status and round trip
// fill `reply` (address 0, the hop limit as ttl); the ICMPv6 service missing gives -1 and
// "0xffffffff" as the ICMP service does. Returns -1 when the target does not resolve (nothing is sent, statusText
// untouched; an empty target never resolves) or the ICMP service cannot be opened
// (statusText "0xffffffff"); otherwise the reply's status, with statusText set.
// A missing or non-positive time-out waits 500 ms. A set `cancel` ends the wait for the reply
// at once: the result is then -1 with `reply` and statusText untouched.
int32_t ProbeOnce(std::string& target, std::string_view payload, EchoReply& reply,
                  int32_t timeoutMs, bool timeoutGiven, std::string& statusText,
                  const WakeEvent* cancel = nullptr,
                  FamilyChoice family = FamilyChoice::Ipv4First);

// What a probe worker calls once per cycle; tests script it. `cancel` is set when the
// session stops: a prober that waits should stop waiting then.
using Prober =
    std::function<int32_t(std::string& target, std::string_view payload, EchoReply& reply,
                          std::string& statusText, const WakeEvent& cancel)>;

// ProbeOnce with the worker's 5000 ms time-out, names resolved in `family`.
Prober SystemProber(FamilyChoice family = FamilyChoice::Ipv4First);

// Payload size from a size box's text: 32..1024, 32 for a text that is not a number.
int32_t PacketSizeFromText(std::string_view text);

}  // namespace qv
