/*
 * Formats what a route trace shows: the request's data size and payload, a hop's time text, and
 * the full hop line.
 */
#include "net/hop_row.h"

#include <algorithm>

#include "util/conversions.h"
#include "util/text_ops.h"

namespace qv {

int32_t ClampTraceDataSize(int32_t dataSize) {
  // A typed 0 becomes 32 and 500 becomes 128.
  return std::clamp(dataSize, kTraceMinDataSize, kTraceMaxDataSize);
}

int32_t TraceDataSizeFromText(std::string_view text) { return ClampTraceDataSize(TextToInt(text)); }

std::string TraceData(int32_t dataSize) { return std::string(size_t(std::max(dataSize, 0)), 'a'); }

std::string HopTimeText(uint32_t roundTripMs) {
  if (roundTripMs < 10) return "<10ms";
  // Exactly 10 ms already reads "10ms", and 1200 is the last value shown; 1201 falls through to
  // the time-out text.
  if (roundTripMs <= kSlowestShownHopMs) return IntText(int32_t(roundTripMs)) + "ms";
  return std::string(kHopTimeoutText);
}

std::string HopLine(const HopRow& row) {
  return "Hop:" + PadToWidth(row.hop, 3, true, false) +
         "   IP:" + PadToWidth(row.address, 15, false, true) + "   Time:" + row.time;
}

}  // namespace qv
