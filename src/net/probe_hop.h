// One probe of a route trace: an echo request with a given TTL and the row it gives.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "net/hop_row.h"
#include "platform/icmp.h"

namespace qv {

inline constexpr uint32_t kHopWaitMs = 2400;  // how long each probe waits for an answer

// Sends one echo request (SendEcho's contract): tests script it. A set `cancel` ends the wait
// with EchoOutcome::Cancelled.
using HopProber = std::function<EchoOutcome(const EchoRequest& request, EchoReply& reply,
                                            const WakeEvent& cancel)>;

// SendEcho itself.
HopProber SystemHopProber();

// Whether a finished echo brought a packet back: the destination's echo reply, or a router's
// Time Exceeded, unreachable or other ICMP error about the request. Those carry the sender's
// address and count alike, whatever their status. A time-out, or a failure on this machine
// (the request never left: no route, no buffer), has no sender (address 0) and is no reply.
bool ReplyCameBack(const EchoReply& reply);

// "a.b.c.d" of an address in network byte order.
std::string DottedAddress(uint32_t address);

struct HopProbe {
  EchoOutcome outcome = EchoOutcome::Finished;
  HopRow row;  // meaningful for Finished only
};

// Probes `destination` (network byte order) with `data` and the TTL `ttl`, waiting up to
// `waitMs`. An answer makes its sender the last replying address, also when it came too late
// to be shown (above 1200 ms the row reads "*" and "超时"); no answer leaves it as it was.
HopProbe ProbeHop(const HopProber& prober, uint32_t destination, std::string_view data, uint8_t ttl,
                  uint32_t waitMs, std::string& lastReplying, const WakeEvent& cancel);

}  // namespace qv
