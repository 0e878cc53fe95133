#include "cli/screen/final_report.h"

#include "cli/screen/statistics_text.h"

namespace qv::cli {
namespace {

struct ListTitle {
  ProbeTarget target;
  EpisodeKind kind;
  std::string_view title;
};

// The record list's four lists, in its order.
constexpr ListTitle kRecordLists[] = {
    {ProbeTarget::Gateway, EpisodeKind::HighPing,
     TextsOf(ProbeTarget::Gateway).highPingListCaption},
    {ProbeTarget::Gateway, EpisodeKind::Timeout, TextsOf(ProbeTarget::Gateway).timeoutListCaption},
    {ProbeTarget::Outer, EpisodeKind::HighPing, TextsOf(ProbeTarget::Outer).highPingListCaption},
    {ProbeTarget::Outer, EpisodeKind::Timeout, TextsOf(ProbeTarget::Outer).timeoutListCaption},
};

std::string TargetReport(ProbeTarget target, const TargetPicture& p) {
  std::string text = "== " + std::string(TargetFolderName(target)) + " " + p.address + " ==\r\n";
  if (p.analysis.empty()) return text + "(没有探测)\r\n";
  return text + BucketReportText(p.counts) + "\r\n\r\n\r\n" + p.analysis + "\r\n" + p.caption +
         "\r\n";
}

std::string RecordListReport(Session& session, const ListTitle& list) {
  const RecordListContent content = session.RecordList(list.target, list.kind);
  std::string text = std::string(list.title) + ":\r\n";
  if (content.recordCount == 0) return text + "  无数据\r\n";
  for (const std::string& line : content.lines) text += "  " + line + "\r\n";
  return text;
}

}  // namespace

std::string FinalReportText(const std::array<TargetPicture, 2>& targets, Session& session,
                            const FiguresSnapshot* figures) {
  std::string text;
  for (ProbeTarget target : kProbeTargets) {
    const TargetPicture& picture = targets[Index(target)];
    text += TargetReport(target, picture);
    if (figures && !picture.analysis.empty()) {
      text += StatisticsLine((*figures)[Index(target)].rtt) + "\r\n";
    }
    text += "\r\n";
  }
  text += "== 记录列表 ==\r\n";
  for (const ListTitle& list : kRecordLists) text += RecordListReport(session, list);
  return text;
}

}  // namespace qv::cli
