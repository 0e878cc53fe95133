#include "core/log_files.h"

#include "platform/time_format.h"
#include "util/conversions.h"

namespace qv {
namespace {

inline constexpr std::string_view kResultFileName = "0.测试结果.txt";
inline constexpr std::string_view kFlowFileName = "1.流水记录.txt";
inline constexpr std::string_view kHighPingFileName = "2.大ping值记录.txt";
inline constexpr std::string_view kTimeoutFileName = "3.超时丢包记录.txt";

std::string TargetDirectory(const LogSet& logs, ProbeTarget target) {
  return JoinPath(logs.directory, TargetFolderName(target));
}

FileHandle OpenWithLine(const std::string& path, std::string_view firstLine) {
  FileHandle file = OpenRewrite(path);
  if (file) AppendLine(file, firstLine);
  return file;
}

}  // namespace

std::string MakeLogDirectory(std::string_view programDirectory, DateTime startTime) {
  const std::string root = JoinPath(programDirectory, "log");
  if (!FileExists(root) && !MakeDirectory(root)) return {};
  const std::string dir = JoinPath(root, FormatTime(startTime, kLogDirectoryPattern));
  if (FileExists(dir) || MakeDirectory(dir)) return dir;
  return {};
}

void OpenTargetLogs(LogSet& logs, ProbeTarget target, LogKind kind) {
  if (logs.directory.empty()) return;
  const std::string dir = TargetDirectory(logs, target);
  // A failure here shows up as files that do not open, which every writer skips.
  if (!FileExists(dir)) MakeDirectory(dir);
  TargetLogFiles& files = logs.Of(target);
  switch (kind) {
    case LogKind::ResultAndFlow:
      files.result = OpenRewrite(JoinPath(dir, kResultFileName));
      files.flow = OpenWithLine(JoinPath(dir, kFlowFileName), kFlowStartLine);
      break;
    case LogKind::HighPingRecord:
      files.highPingRecord =
          OpenWithLine(JoinPath(dir, kHighPingFileName), TextsOf(target).highPingTitle);
      break;
    case LogKind::TimeoutRecord:
      files.timeoutRecord =
          OpenWithLine(JoinPath(dir, kTimeoutFileName), TextsOf(target).timeoutTitle);
      break;
  }
}

// Reopened empty on every probe: the file holds the latest report alone, never a history.
void RewriteResultFile(LogSet& logs, ProbeTarget target, std::string_view report,
                       std::string_view summary) {
  FileHandle& result = logs.Of(target).result;
  if (!result) return;
  CloseFile(result);
  result = OpenRewrite(JoinPath(TargetDirectory(logs, target), kResultFileName));
  if (result) WriteText(result, std::string(report) + "\r\n\r\n\r\n" + std::string(summary));
}

std::string ProbeLogLine(std::string_view stamp, int32_t latencyMs) {
  std::string line = std::string(stamp) + "    ";
  if (latencyMs == -1) return line + "超时或出现故障";
  return line + "响应时间：" + IntText(latencyMs) + "ms";
}

}  // namespace qv
