// The texts the program must show and write, built here independently of the program's own
// code from the rules they follow, so that the end-to-end tests compare against a second
// derivation rather than against the code under test.
#pragma once

#include <array>
#include <string>
#include <vector>

namespace qv::gui {

// Bucket counts 1..8 of one target, as their boxes show them.
using BucketCounts = std::array<int, 8>;

// Real number with `places` decimals, halves rounded away from zero.
std::string Fixed(double value, int places);
// `text` padded with spaces to `width` bytes: centred (odd space to the right) or to the right.
std::string PadCentred(const std::string& text, size_t width);
std::string PadRight(const std::string& text, size_t width);

// The four report lines of the result file.
std::string BucketReport(const BucketCounts& counts);
// The two summary lines of the analysis box and the result file.
std::string Summary(const BucketCounts& counts);
// The panel caption with the running average of the given latencies (-1: a failed probe).
std::string AverageCaption(int target, const std::vector<int>& latencies);

// "yyyy-MM-dd HH:mm:ss".
bool IsTimeStamp(const std::string& text);
// A log or flow line of one probe: a time stamp, four spaces, then 响应时间：<n>ms or
// 超时或出现故障. Gives the latency (-1 for a failure) or -2 when the line has another form.
int ProbeLineLatency(const std::string& line);

}  // namespace qv::gui
