#include "report/write_report.h"

#include <vector>

#include "platform/fs.h"
#include "platform/text_encoding.h"
#include "util/gbk_bytes.h"

namespace qv {
namespace {

constexpr int kMaxCopyNumber = 999;

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

// Byte offsets of the path's separators, skipping the second byte of GBK characters (which
// may be 0x5C, a backslash).
std::vector<size_t> SeparatorOffsets(std::string_view path) {
  std::vector<size_t> offsets;
  for (size_t i = 0; i < path.size(); ++i) {
    if (IsGbkLeadByte(path[i]) && i + 1 < path.size()) {
      ++i;
      continue;
    }
    if (IsSeparator(path[i])) offsets.push_back(i);
  }
  return offsets;
}

std::string_view WithoutTrailingSeparators(std::string_view path) {
  while (path.size() > 1) {
    const std::vector<size_t> seps = SeparatorOffsets(path);
    if (seps.empty() || seps.back() != path.size() - 1) break;
    path.remove_suffix(1);
  }
  return path;
}

std::string NumberedName(std::string_view path, int number) {
  const std::vector<size_t> seps = SeparatorOffsets(path);
  const size_t nameStart = seps.empty() ? 0 : seps.back() + 1;
  size_t dot = path.rfind('.');
  if (dot == std::string_view::npos || dot <= nameStart) dot = path.size();
  return std::string(path.substr(0, dot)) + "(" + std::to_string(number) + ")" +
         std::string(path.substr(dot));
}

// The last part of a path, after its last separator.
std::string_view NameOf(std::string_view path) {
  const std::vector<size_t> seps = SeparatorOffsets(path);
  return seps.empty() ? path : path.substr(seps.back() + 1);
}

// Where a report asked for at `outputPath` goes: a directory means the default name inside
// it; anything else that stands there and is no regular file (a link, a device, a pipe) is
// refused, as writing a numbered name beside it would write where the user did not mean.
// An existing regular file stays and the report takes a numbered name (CreateFreeFile).
bool OutputPathFor(std::string_view outputPath, std::string_view sessionDirectory,
                   std::string& wanted, std::string& message) {
  wanted = std::string(outputPath);
  const PathInfo at = InspectPath(wanted);
  if (at.kind == PathKind::Directory) {
    wanted =
        JoinPath(WithoutTrailingSeparators(wanted), NameOf(DefaultReportPath(sessionDirectory)));
    return true;
  }
  if (at.link || at.kind == PathKind::Other) {
    message = "报告不写到 " + wanted + "：那里是" +
              (at.link ? "符号链接（不跟随）" : "设备、管道或其他非普通文件") +
              "，请指定一个文件夹或普通文件名";
    return false;
  }
  return true;
}

}  // namespace

std::string DefaultReportPath(std::string_view sessionDirectory) {
  const std::string_view dir = WithoutTrailingSeparators(sessionDirectory);
  return std::string(dir) + "-报告.html";
}

FileHandle CreateFreeFile(std::string_view path, std::string& taken) {
  for (int number = 1; number <= kMaxCopyNumber; ++number) {
    const std::string candidate = number == 1 ? std::string(path) : NumberedName(path, number);
    FileHandle file = CreateNewFile(candidate);
    if (file) {
      taken = candidate;
      return file;
    }
    if (!FileExists(candidate)) return {};  // not a taken name: the place cannot be written
  }
  return {};
}

ReportResult WriteSessionReport(std::string_view sessionDirectory, std::string_view outputPath,
                                const DiagnosisOptions& options, const ReportContext& context) {
  ReportResult result;
  const std::string_view dir = WithoutTrailingSeparators(sessionDirectory);
  if (!ReadSessionDirectory(dir, options, result.data, result.message)) {
    result.status = ReportStatus::NotASession;
    return result;
  }
  const std::string html = GbkToUtf8(ReportHtml(result.data, context));
  std::string wanted = DefaultReportPath(dir);
  if (!outputPath.empty() && !OutputPathFor(outputPath, dir, wanted, result.message)) {
    return result;
  }
  FileHandle file = CreateFreeFile(wanted, result.path);
  if (!file) {
    result.message = "无法创建报告文件：" + wanted;
    return result;
  }
  if (!WriteText(file, html)) {
    CloseFile(file);
    RemoveFile(result.path);
    result.message = "报告未能写完（磁盘已满或超出文件大小限制），已删除：" + result.path;
    result.path.clear();
    return result;
  }
  CloseFile(file);
  result.status = ReportStatus::Written;
  return result;
}

}  // namespace qv
