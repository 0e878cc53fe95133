// The rows of a route trace and the texts shown for them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qv {

// One hop of a trace: three texts, in the order the list shows them.
struct HopRow {
  std::string hop;      // the probe's TTL in decimal; also the row's 1-based position
  std::string address;  // dotted replying address, or "*" when the hop counts as unanswered
  std::string time;     // HopTimeText of the reply, or "超时"
};

// The rows of one trace in hop order, one per probe sent.
using HopTable = std::vector<HopRow>;

inline constexpr int32_t kTraceMinDataSize = 32;
inline constexpr int32_t kTraceMaxDataSize = 128;
inline constexpr uint32_t kSlowestShownHopMs = 1200;  // a slower reply reads as a time-out
inline constexpr std::string_view kNoHopAddress = "*";
inline constexpr std::string_view kHopTimeoutText = "超时";

// The echo data size a trace sends: 32 to 128 bytes.
int32_t ClampTraceDataSize(int32_t dataSize);

// The data size a stored or typed text stands for: its leading number (0 without one),
// clamped to 32..128. Both editions read the stored `tracert` size through it.
int32_t TraceDataSizeFromText(std::string_view text);

// `dataSize` letters "a": the data of every request of a trace.
std::string TraceData(int32_t dataSize);

// "<10ms" below 10 ms, "35ms" up to 1200 ms inclusive, "超时" above.
std::string HopTimeText(uint32_t roundTripMs);

// "Hop:" hop right-aligned in 3, "   IP:" address left-aligned in 15, "   Time:" time;
// longer texts are not cut.
std::string HopLine(const HopRow& row);

}  // namespace qv
