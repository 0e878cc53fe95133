// Reading back the flow file's lines: the time stamp and the latency of each probe line.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace qv {

// One probe as its flow line tells it: the local time stamp in whole seconds (counted from
// 1970-01-01 00:00 of the same wall clock, no time zone applied) and the latency (-1: failed).
struct FlowSample {
  int64_t second = 0;
  int32_t latencyMs = -1;
};

enum class FlowLineKind { Probe, Start, Stop, Unreadable };

// A line without its CR LF. Probe lines fill `sample`; anything that is not exactly one of
// the flow file's line forms (a torn line, other bytes, an impossible date) is Unreadable.
FlowLineKind ParseFlowLine(std::string_view line, FlowSample& sample);

// "yyyy-MM-dd HH:mm:ss" <-> seconds; -1 for a text that is not a valid stamp.
int64_t StampSeconds(std::string_view stamp);
std::string StampText(int64_t second);

}  // namespace qv
