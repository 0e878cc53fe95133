// The IP_STATUS code that the Windows ICMP services report for an ICMP or ICMPv6 message.
#pragma once

#include <cstdint>

namespace qv {

// Type 0 (echo reply) gives kSuccess; error messages give their unreachable, time-exceeded,
// parameter-problem or source-quench code; anything else kGeneralFailure.
uint32_t StatusFromIcmp(uint8_t type, uint8_t code);

// The same for an ICMPv6 message, as the Windows ICMPv6 service reports it: kSuccess for an
// echo reply; the error's IP_STATUS code; kGeneralFailure otherwise.
uint32_t StatusFromIcmp6(uint8_t type, uint8_t code);

}  // namespace qv
