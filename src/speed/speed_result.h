// Takes the captured output of the external speed test program apart into the five figures
// a result window or a terminal shows.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace qv {

// Shown instead of a result when the output is too short to hold one.
inline constexpr std::string_view kSpeedNoResultText = "测试结果未能反馈，请重试！";

struct SpeedResult {
  std::string failure;   // empty when the output held a result; else the text to show
  std::string server;    // test server
  std::string provider;  // ISP
  std::string latency;   // e.g. 12.34ms
  std::string download;  // e.g. 94.12Mbps(≈11.77MB/s)
  std::string upload;    // as download
  bool ok() const { return failure.empty(); }
};

// The label in front of each field, in the order server, provider, latency, download, upload.
inline constexpr std::array<std::string_view, 5> kSpeedFieldLabels = {
    "测试节点：", "ISP服务商：", "ping值：", "下载速度：", "上传速度："};

// The most of the program's output that is read and parsed: a real test prints a few KB, its
// figures in the first lines. Anything behind this many bytes (a program gone wild, a planted
// file) is ignored, so the result is shown at once however much there is.
inline constexpr size_t kSpeedOutputLimit = 1024 * 1024;

// The output is split at CR LF; pieces 4 to 8 (counted from 1) hold the five figures. Fewer
// than 8 pieces give a failure and empty fields; a piece without its markers gives an empty
// field. Only the first kSpeedOutputLimit bytes count: a piece reaching past them ends there,
// and pieces behind them are missing.
SpeedResult ParseSpeedOutput(std::string_view output);

// The line behind the last occurrence of `marker` (letters compared without case); empty when
// it does not occur.
std::string TextAfterLast(std::string_view line, std::string_view marker);

// The line between the first `startMarker` and the first `endMarker` behind it (letters
// compared without case); empty when either is missing. "#引号" in a marker stands for ".
std::string TextBetween(std::string_view line, std::string_view startMarker,
                        std::string_view endMarker);

// A speed text holding "Mbps" (any case) gets its value in MB/s appended, "(≈11.77MB/s)", or
// in KB/s, "(≈3.75KB/s)", when the MB/s value rounds to zero at two places. Anything else is
// returned as it is.
std::string AddByteRate(std::string_view speed);

// Line ends of a Linux program (LF) made into the CR LF the parser counts; CR LF stays.
std::string CrLfLineEnds(std::string_view text);

}  // namespace qv
