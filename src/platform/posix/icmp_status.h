// The IP_STATUS code that the Windows ICMP service reports for an ICMP message.
#pragma once

#include <cstdint>

namespace qv {

// Type 0 (echo reply) gives kSuccess; error messages give their unreachable, time-exceeded,
// parameter-problem or source-quench code; anything else kGeneralFailure.
uint32_t StatusFromIcmp(uint8_t type, uint8_t code);

}  // namespace qv
