// The reply area of Icmp6SendEcho2, read by hand: the SDK's ICMPV6_ECHO_REPLY, which the
// mingw headers lack, is an IPV6_ADDRESS_EX (packed: port 2, flow info 4, address 16, scope
// 4 bytes) followed by a 32-bit Status at offset 28 and a 32-bit RoundTripTime at offset 32;
// the echoed data follows the record.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/icmp.h"

namespace qv {

inline constexpr size_t kIcmp6ReplyAddressOffset = 6;
inline constexpr size_t kIcmp6ReplyStatusOffset = 28;
inline constexpr size_t kIcmp6ReplyTimeOffset = 32;
inline constexpr size_t kIcmp6ReplyLength = 36;

inline constexpr uint32_t kErrorNotSupported = 50;         // ERROR_NOT_SUPPORTED
inline constexpr uint32_t kErrorCallNotImplemented = 120;  // ERROR_CALL_NOT_IMPLEMENTED

struct Icmp6Parsed {
  bool noService = false;  // the system has no ICMPv6 echo (Wine's stub says so)
  Echo6Reply reply;        // meaningful unless noService
};

// What one call gave: `replyCount` its result, `lastError` GetLastError after a result of 0,
// `area` the reply area of `length` bytes, `requestSize` the bytes of data sent (a good reply
// echoes them all).
Icmp6Parsed ParseIcmp6Reply(const uint8_t* area, size_t length, uint32_t replyCount,
                            uint32_t lastError, uint16_t requestSize);

}  // namespace qv
