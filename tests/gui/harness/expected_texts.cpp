/*
 * Rebuilds the program's expected texts from their rules. Number formatting and padding feed the
 * bucket report, the summary and the average caption, while the time-stamp check feeds the
 * probe-line parser. No function keeps state, so they may be called in any order.
 */
#include "expected_texts.h"

#include <cctype>
#include <cmath>
#include <cstdio>

namespace qv::gui {

std::string Fixed(double value, int places) {
  const double scale = std::pow(10.0, places);
  // Away from zero at the half; the small bias absorbs binary fractions like 8.335.
  const double rounded = std::round(value * scale * (1 + 1e-12)) / scale;
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", places, rounded);
  return text;
}

std::string PadCentred(const std::string& text, size_t width) {
  if (text.size() >= width) return text;
  // The odd space goes right: "123" in width 6 gets one space before it and two after.
  const size_t left = (width - text.size()) / 2;
  return std::string(left, ' ') + text + std::string(width - text.size() - left, ' ');
}

std::string PadRight(const std::string& text, size_t width) {
  return text.size() >= width ? text : text + std::string(width - text.size(), ' ');
}

std::string BucketReport(const BucketCounts& c) {
  auto n = [](int v) { return std::to_string(v); };
  const std::string gap(10, ' ');
  return "80ms ≤≯0ms   数：" + n(c[0]) + gap + "160ms≤≯80ms  数：" + n(c[1]) + "\r\n" +
         "240ms≤≯160ms 数：" + n(c[2]) + gap + "400ms≤≯240ms 数：" + n(c[3]) + "\r\n" +
         "640ms≤≯400ms 数：" + n(c[4]) + gap + "999ms≤≯640ms 数：" + n(c[5]) + "\r\n" +
         "≥1000ms未超时 数：" + n(c[6]) + gap + "超时(≥5000ms) 数：" + n(c[7]);
}

std::string Summary(const BucketCounts& c) {
  int total = 0;
  for (int v : c) total += v;
  // Each share is of all eight buckets together, padded to six bytes: 3 of 8 gives "37.50%".
  auto percent = [&](int part) { return PadRight(Fixed(part * 100.0 / total, 2) + "%", 6); };
  return "次数:" + PadCentred(std::to_string(total), 6) + ", 丢包:" + percent(c[7]) +
         ", 快:" + percent(c[0]) + "\r\n" + "  中:" + percent(c[1] + c[2]) +
         ",   缓:" + percent(c[3]) + ", 慢:" + percent(c[4] + c[5] + c[6]);
}

std::string AverageCaption(int target, const std::vector<int>& latencies) {
  double mean = 0;
  int count = 0;
  for (int latency : latencies) {
    // A failed probe adds the current mean, so the mean holds while the count grows: {10, -1, 20}
    // gives 10, 10, then (20 + 20) / 3, shown as "13ms".
    const double sample = latency < 0 ? mean : latency;
    mean = (mean * count + sample) / (count + 1);
    ++count;
  }
  return std::string(target == 0 ? "IP地址测试结果" : "外网地址测试结果") + "   平均速度：" +
         Fixed(mean, 0) + "ms";
}

bool IsTimeStamp(const std::string& text) {
  const std::string pattern = "dddd-dd-dd dd:dd:dd";
  if (text.size() != pattern.size()) return false;
  for (size_t i = 0; i < text.size(); ++i) {
    const bool digit = std::isdigit(static_cast<unsigned char>(text[i])) != 0;
    // A 'd' in the pattern demands a digit; any other pattern character must match exactly.
    if (pattern[i] == 'd' ? !digit : text[i] != pattern[i]) return false;
  }
  return true;
}

int ProbeLineLatency(const std::string& line) {
  const std::string reply = "响应时间：", failure = "超时或出现故障";
  // Bytes 0..18 are the stamp and 19..22 the four spaces, so anything shorter than 23 bytes is
  // rejected.
  if (line.size() < 23 || !IsTimeStamp(line.substr(0, 19)) || line.compare(19, 4, "    ") != 0)
    return -2;
  const std::string rest = line.substr(23);
  if (rest == failure) return -1;
  // At least three bytes follow the prefix: one digit and "ms".
  if (rest.compare(0, reply.size(), reply) != 0 || rest.size() < reply.size() + 3 ||
      rest.compare(rest.size() - 2, 2, "ms") != 0)
    return -2;
  const std::string number = rest.substr(reply.size(), rest.size() - reply.size() - 2);
  // One to four digits keep the latency within 0..9999, so stoi never overflows.
  if (number.empty() || number.size() > 4) return -2;
  for (char c : number)
    if (!std::isdigit(static_cast<unsigned char>(c))) return -2;
  return std::stoi(number);
}

}  // namespace qv::gui
