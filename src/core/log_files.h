// A session's log directory: per target a result file, a flow file and two record files.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/episodes.h"
#include "core/probe_target.h"
#include "platform/fs.h"
#include "util/date_time.h"

namespace qv {

struct TargetLogFiles {
  FileHandle result;          // "0.测试结果.txt", rewritten after every probe
  FileHandle highPingRecord;  // "2.大ping值记录.txt"
  FileHandle timeoutRecord;   // "3.超时丢包记录.txt"
  FileHandle flow;            // "1.流水记录.txt"

  FileHandle& Record(EpisodeKind kind) {
    return kind == EpisodeKind::HighPing ? highPingRecord : timeoutRecord;
  }
};

struct LogSet {
  std::string directory;  // empty when none could be made
  std::array<TargetLogFiles, 2> files;

  TargetLogFiles& Of(ProbeTarget target) { return files[Index(target)]; }
};

inline constexpr std::string_view kFlowStartLine = "开始进行测试...";
inline constexpr std::string_view kStopLine = "停止网络测试。";

// Creates <programDirectory>/log/<yyyyMMddHHmmss of startTime> and returns its path; when that
// name is taken (anything of that name, a link included), the first free name of the
// following seconds. Empty text when none can be made.
std::string MakeLogDirectory(std::string_view programDirectory, DateTime startTime);

// kind 0: result and flow files (with the flow's start line); 1: high-ping record file;
// 2: timeout record file (each with its title line). Nothing when no directory was made.
// False when a file did not open or did not take its first line.
enum class LogKind : int32_t { ResultAndFlow = 0, HighPingRecord = 1, TimeoutRecord = 2 };
bool OpenTargetLogs(LogSet& logs, ProbeTarget target, LogKind kind);

// Replaces the result file's content by the report, three CR LF and the summary; false when
// the disk did not take it.
bool RewriteResultFile(LogSet& logs, ProbeTarget target, std::string_view report,
                       std::string_view summary);

// "<stamp>    响应时间：23ms" or "<stamp>    超时或出现故障"
std::string ProbeLogLine(std::string_view stamp, int32_t latencyMs);

}  // namespace qv
