#include "core/log_files.h"

#include "platform/time_format.h"
#include "util/conversions.h"

namespace qv {
namespace {

inline constexpr std::string_view kResultFileName = "0.测试结果.txt";
inline constexpr std::string_view kFlowFileName = "1.流水记录.txt";
inline constexpr std::string_view kHighPingFileName = "2.大ping值记录.txt";
inline constexpr std::string_view kTimeoutFileName = "3.超时丢包记录.txt";
constexpr int kLogDirectoryTries = 60;
constexpr int kSecondsPerDay = 24 * 60 * 60;

std::string TargetDirectory(const LogSet& logs, ProbeTarget target) {
  return JoinPath(logs.directory, TargetFolderName(target));
}

// False when the file did not open or did not take its line.
bool OpenWithLine(FileHandle& file, const std::string& path, std::string_view firstLine) {
  file = OpenRewrite(path);
  return AppendLine(file, firstLine);
}

}  // namespace

std::string MakeLogDirectory(std::string_view programDirectory, DateTime startTime) {
  const std::string root = JoinPath(programDirectory, "log");
  if (!FileExists(root) && !MakeDirectory(root)) return {};
  // A directory of that second exists when another session started within it (or the clock
  // was set back): its files belong to that session, so take the next free second. Making
  // the directory is the claim, so two processes never share one.
  for (int seconds = 0; seconds < kLogDirectoryTries; ++seconds) {
    const DateTime stamp = startTime + seconds / double(kSecondsPerDay);
    const std::string dir = JoinPath(root, FormatTime(stamp, kLogDirectoryPattern));
    if (MakeDirectory(dir)) return dir;
    if (!FileExists(dir)) return {};
  }
  return {};
}

bool OpenTargetLogs(LogSet& logs, ProbeTarget target, LogKind kind) {
  if (logs.directory.empty()) return true;
  const std::string dir = TargetDirectory(logs, target);
  // A failure here shows up as files that do not open, which every writer skips.
  if (!MakeDirectory(dir) && !IsRealDirectory(dir)) return false;
  TargetLogFiles& files = logs.Of(target);
  switch (kind) {
    case LogKind::ResultAndFlow:
      files.result = OpenRewrite(JoinPath(dir, kResultFileName));
      return OpenWithLine(files.flow, JoinPath(dir, kFlowFileName), kFlowStartLine) && files.result;
    case LogKind::HighPingRecord:
      return OpenWithLine(files.highPingRecord, JoinPath(dir, kHighPingFileName),
                          TextsOf(target).highPingTitle);
    case LogKind::TimeoutRecord:
      return OpenWithLine(files.timeoutRecord, JoinPath(dir, kTimeoutFileName),
                          TextsOf(target).timeoutTitle);
  }
  return true;
}

// Rewritten in place on every probe: the file holds the latest report alone, never a history.
bool RewriteResultFile(LogSet& logs, ProbeTarget target, std::string_view report,
                       std::string_view summary) {
  FileHandle& result = logs.Of(target).result;
  if (!result) return true;
  return ReplaceContent(result, std::string(report) + "\r\n\r\n\r\n" + std::string(summary));
}

std::string ProbeLogLine(std::string_view stamp, int32_t latencyMs) {
  std::string line = std::string(stamp) + "    ";
  if (latencyMs == -1) return line + "超时或出现故障";
  return line + "响应时间：" + IntText(latencyMs) + "ms";
}

}  // namespace qv
