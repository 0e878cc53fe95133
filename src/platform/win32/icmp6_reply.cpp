/*
 * Turns the raw reply area of one ICMPv6 echo call into an Icmp6Parsed. The result is a missing
 * service, a failure status, or the fields of the first reply record, read at fixed offsets.
 */
#include "platform/win32/icmp6_reply.h"

#include <cstring>

namespace qv {
namespace {

uint32_t Read32(const uint8_t* bytes) {  // the area is in the machine's (little-endian) order
  return uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 |
         uint32_t(bytes[3]) << 24;
}

constexpr uint32_t kLastIpStatus = 11050;  // IP_GENERAL_FAILURE

}  // namespace

Icmp6Parsed ParseIcmp6Reply(const uint8_t* area, size_t length, uint32_t replyCount,
                            uint32_t lastError, uint16_t requestSize) {
  Icmp6Parsed parsed;
  const bool recordFits = area != nullptr && length >= kIcmp6ReplyLength;
  if (replyCount == 0) {
    if (lastError == kErrorCallNotImplemented || lastError == kErrorNotSupported) {
      parsed.noService = true;
      return parsed;
    }
    // As IPv4: the IP_STATUS in GetLastError, or in the record; other errors have none.
    const uint32_t recorded = recordFits ? Read32(area + kIcmp6ReplyStatusOffset) : 0;
    // A GetLastError inside the IP_STATUS range is taken first and the record's nonzero status
    // second; only when neither holds is the status a general failure.
    if (lastError >= ip_status::kBufTooSmall && lastError <= kLastIpStatus) {
      parsed.reply.status = lastError;
    } else if (recorded != 0) {
      parsed.reply.status = recorded;
    } else {
      parsed.reply.status = ip_status::kGeneralFailure;
    }
    return parsed;
  }
  // A reply count with an area too short for one record is reported as a general failure instead
  // of being read past the area.
  if (!recordFits) {
    parsed.reply.status = ip_status::kGeneralFailure;
    return parsed;
  }
  std::memcpy(parsed.reply.address.data(), area + kIcmp6ReplyAddressOffset, 16);
  parsed.reply.status = Read32(area + kIcmp6ReplyStatusOffset);
  parsed.reply.roundTripTime = Read32(area + kIcmp6ReplyTimeOffset);
  // The record holds no data length, so a success is taken to echo all requestSize bytes.
  parsed.reply.dataSize = parsed.reply.status == ip_status::kSuccess ? requestSize : 0;
  return parsed;
}

}  // namespace qv
