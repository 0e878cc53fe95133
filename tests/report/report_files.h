// Session log directories written for the report tests, through the program's own file
// functions (GBK names), so the same tests run on both platforms.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/flow_line.h"
#include "platform/fs.h"

namespace qv::test {

inline std::string FlowLine(int64_t second, int32_t latencyMs) {
  return StampText(second) + "    " +
         (latencyMs < 0 ? std::string("超时或出现故障") : "响应时间：" + std::to_string(latencyMs) + "ms");
}

// `folder` "IP" or "外网"; the bytes as given.
inline bool WriteFlowFile(const std::string& session, std::string_view folder,
                          std::string_view bytes) {
  MakeDirectory(session);
  const std::string dir = JoinPath(session, folder);
  MakeDirectory(dir);
  return WriteWholeFile(JoinPath(dir, "1.流水记录.txt"), bytes);
}

// The start line, one line per sample, the stop line; CR LF each.
inline std::string FlowText(const std::vector<FlowSample>& samples, bool stopLine = true) {
  std::string text = "开始进行测试...\r\n";
  for (const FlowSample& s : samples) text += FlowLine(s.second, s.latencyMs) + "\r\n";
  if (stopLine) text += "停止网络测试。\r\n";
  return text;
}

inline std::vector<FlowSample> Steady(int64_t from, int count, int32_t latencyMs) {
  std::vector<FlowSample> samples;
  for (int i = 0; i < count; ++i) samples.push_back({from + i, latencyMs});
  return samples;
}

}  // namespace qv::test
