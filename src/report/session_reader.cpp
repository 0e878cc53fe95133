#include "report/session_reader.h"

#include <memory>
#include <vector>

#include "core/flow_line.h"
#include "platform/fs.h"
#include "report/line_source.h"

namespace qv {
namespace {

constexpr std::string_view kFlowFileName = "1.流水记录.txt";

// Streams one target's flow file, handing out its probes in time order.
class FlowFeed {
 public:
  FlowFeed(ProbeTarget target, std::string_view path, SessionData& data)
      : target_(target), source_(path), data_(data), flow_(data.targets[Index(target)]) {
    flow_.present = source_.opened();
  }

  // The next probe in time order, its figures already counted; false at the end.
  bool Next(FlowSample& sample) {
    if (!flow_.present) return false;
    std::string_view line;
    LineState state;
    while (source_.Next(line, state)) {
      if (state == LineState::TooLong) {
        Problem("行过长（超过 4096 字节）");
        continue;
      }
      if (state == LineState::ReadError) {
        Problem("读取文件出错，其后的行未读");
        return false;
      }
      const FlowLineKind kind = ParseFlowLine(line, sample);
      if (state == LineState::Torn) {
        // A last line without its end may have been cut anywhere, even inside a number.
        Problem("最后一行不完整（没有行尾）");
        continue;
      }
      if (kind == FlowLineKind::Stop) flow_.sawStop = true;
      if (kind == FlowLineKind::Start || kind == FlowLineKind::Stop) continue;
      if (kind == FlowLineKind::Unreadable) {
        Problem(line.empty() ? "空行" : "无法识别的行");
        continue;
      }
      Count(sample);
      if (flow_.probes > 1 && sample.second < flow_.lastSecond) {
        Problem("时间早于前一行（已计入统计，未画入时间轴）");
        continue;
      }
      if (flow_.probes == 1) flow_.firstSecond = sample.second;
      flow_.lastSecond = sample.second;
      return true;
    }
    return false;
  }

 private:
  void Count(const FlowSample& sample) {
    ++flow_.probes;
    ++flow_.buckets[static_cast<size_t>(ClassifyLatency(sample.latencyMs).bucket) - 1];
    AddSample(flow_.stats, sample.latencyMs);
    flow_.rtt.Add(sample.latencyMs);
  }

  void Problem(std::string_view reason) {
    ++data_.problemCount[Index(target_)];
    if (data_.problems.size() < SessionData::kNamedProblems) {
      data_.problems.push_back({target_, source_.lineNumber(), std::string(reason)});
    }
  }

  ProbeTarget target_;
  LineSource source_;
  SessionData& data_;
  TargetFlow& flow_;
};

}  // namespace

std::string FlowFilePath(std::string_view sessionDirectory, ProbeTarget target) {
  return JoinPath(JoinPath(sessionDirectory, TargetFolderName(target)), kFlowFileName);
}

bool ReadSessionDirectory(std::string_view directory, const DiagnosisOptions& options,
                          SessionData& data, std::string& message) {
  data = SessionData{};
  data.directory = std::string(directory);
  data.options = options;
  if (!IsRealDirectory(directory)) {
    message = "找不到日志目录：" + std::string(directory);
    return false;
  }
  FlowFeed gateway(ProbeTarget::Gateway, FlowFilePath(directory, ProbeTarget::Gateway), data);
  FlowFeed outer(ProbeTarget::Outer, FlowFilePath(directory, ProbeTarget::Outer), data);
  if (!data.targets[0].present && !data.targets[1].present) {
    message = std::string(directory) +
              " 不是测试会话的日志目录：其中没有 IP 或 外网 文件夹里的 1.流水记录.txt"
              "（会话目录以开始时间命名，例如 " +
              JoinPath("log", "20200305090703") + "）";
    return false;
  }
  DiagnosisBuilder builder(options);
  std::array<FlowFeed*, 2> feeds = {&gateway, &outer};
  std::array<FlowSample, 2> next{};
  std::array<bool, 2> has{};
  for (size_t t = 0; t < 2; ++t) {
    has[t] = feeds[t]->Next(next[t]);
    if (!has[t]) builder.End(kProbeTargets[t]);
  }
  // Merged by time, so that the diagnosis judges each probe soon after it arrives.
  while (has[0] || has[1]) {
    const size_t t = !has[1] || (has[0] && next[0].second <= next[1].second) ? 0 : 1;
    data.envelope.Add(kProbeTargets[t], next[t].second, next[t].latencyMs);
    builder.Add(kProbeTargets[t], next[t]);
    has[t] = feeds[t]->Next(next[t]);
    if (!has[t]) builder.End(kProbeTargets[t]);
  }
  data.diagnosis = builder.Finish();
  return true;
}

}  // namespace qv
