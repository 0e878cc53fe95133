#include "report/session_reader.h"

#include <memory>
#include <vector>

#include "core/flow_line.h"
#include "core/flow_merge.h"
#include "platform/fs.h"
#include "report/line_source.h"

namespace qv {
namespace {

constexpr std::string_view kFlowFileName = "1.流水记录.txt";

std::string_view RefusalText(ReadRefusal refusal) {
  switch (refusal) {
    case ReadRefusal::None:
      break;
    case ReadRefusal::Missing:
      return "没有找到";
    case ReadRefusal::Link:
      return "是符号链接，不跟随读取";
    case ReadRefusal::NotRegular:
      return "不是普通文件（是文件夹、管道或设备），不读取";
    case ReadRefusal::Failed:
      return "无法打开";
  }
  return {};
}

// The flow file of a target, read only where the session wrote it: a target folder that is a
// link (or no folder) would lead outside the log directory, so it is not opened.
std::string FlowPathInside(std::string_view directory, ProbeTarget target, std::string& refusal) {
  const std::string folder = JoinPath(directory, TargetFolderName(target));
  if (FileExists(folder) && !IsRealDirectory(folder)) {
    refusal = "所在的文件夹是符号链接（或不是文件夹），不读取";
    return {};
  }
  return FlowFilePath(directory, target);
}

// Streams one target's flow file, handing out its probes in time order.
class FlowFeed {
 public:
  FlowFeed(ProbeTarget target, std::string_view directory, SessionData& data)
      : target_(target),
        path_(FlowPathInside(directory, target, data.targets[Index(target)].refusal)),
        source_(path_),
        data_(data),
        flow_(data.targets[Index(target)]) {
    flow_.present = source_.opened();
    if (!flow_.present && flow_.refusal.empty()) {
      flow_.refusal = RefusalText(source_.refusal());
    }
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
    flow_.Add(sample.latencyMs);
  }

  void Problem(std::string_view reason) {
    ++data_.problemCount[Index(target_)];
    if (data_.problems.size() < SessionData::kNamedProblems) {
      data_.problems.push_back({target_, source_.lineNumber(), std::string(reason)});
    }
  }

  ProbeTarget target_;
  std::string path_;  // empty when the folder was refused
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
  FlowFeed gateway(ProbeTarget::Gateway, directory, data);
  FlowFeed outer(ProbeTarget::Outer, directory, data);
  if (!data.targets[0].present && !data.targets[1].present) {
    message = std::string(directory) +
              " 不是测试会话的日志目录：其中没有 IP 或 外网 文件夹里的 1.流水记录.txt"
              "（会话目录以开始时间命名，例如 " +
              JoinPath("log", "20200305090703") + "）";
    // A flow file that is there but was refused says why, so the user sees what to fix.
    for (ProbeTarget target : kProbeTargets) {
      const TargetFlow& flow = data.targets[Index(target)];
      if (flow.refusal != RefusalText(ReadRefusal::Missing)) {
        message += "；" + FlowFilePath(directory, target) + " " + flow.refusal;
      }
    }
    return false;
  }
  DiagnosisBuilder builder(options);
  std::array<FlowFeed*, 2> feeds = {&gateway, &outer};
  // Merged by time, so that the diagnosis judges each probe soon after it arrives.
  MergeByTime([&](ProbeTarget t, FlowSample& sample) { return feeds[Index(t)]->Next(sample); },
              [&](ProbeTarget t, const FlowSample& sample) {
                data.envelope.Add(t, sample.second, sample.latencyMs);
                builder.Add(t, sample);
              },
              [&](ProbeTarget t) { builder.End(t); });
  data.diagnosis = builder.Finish();
  data.route = ReadRouteLog(directory);
  return true;
}

}  // namespace qv
