/*
 * Builds the text the terminal edition prints once a session has stopped. FinalReportText walks
 * the targets in kProbeTargets order. For each it writes a header, the bucket report and the
 * analysis through TargetReport, plus a statistics line when a figures snapshot is passed. It then
 * asks the session for the four record lists in kRecordLists order. DiagnosisReportText renders a
 * SessionDiagnosis on its own: headline, loss counts, then one StretchBlock per stretch kind.
 * Every line ends in CR LF.
 */
#include "cli/screen/final_report.h"

#include "cli/screen/statistics_text.h"
#include "core/diagnosis_text.h"
#include "core/flow_line.h"

namespace qv::cli {
namespace {

// Pairs a record list's target and episode kind with its caption, so the report writes all four
// lists from one fixed table.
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

// An empty analysis marks a target with no probe result; it then gets only its header and a
// placeholder line, with no bucket report or caption.
std::string TargetReport(ProbeTarget target, const TargetPicture& p) {
  std::string text = "== " + std::string(TargetFolderName(target)) + " " + p.address + " ==\r\n";
  if (p.analysis.empty()) return text + "(没有探测)\r\n";
  return text + BucketReportText(p.counts) + "\r\n\r\n\r\n" + p.analysis + "\r\n" + p.caption +
         "\r\n";
}

// The list is fetched from the session when the report is built; a list with zero records gets one
// placeholder line instead of its lines.
std::string RecordListReport(Session& session, const ListTitle& list) {
  const RecordListContent content = session.RecordList(list.target, list.kind);
  std::string text = std::string(list.title) + ":\r\n";
  if (content.recordCount == 0) return text + "  无数据\r\n";
  for (const std::string& line : content.lines) text += "  " + line + "\r\n";
  return text;
}

// Cap on the stretch lines written per kind; any further stretches are only counted in one
// trailing line.
constexpr size_t kListedStretches = 50;

// A stretch still open when the session stopped gets an extra marker after its approximate
// duration.
std::string StretchLine(const Stretch& s) {
  return "  " + StampText(s.StartSecond()) + "  约 " + DurationText(s.DurationMs()) +
         (s.openAtEnd ? "（到结束）" : "") + "  " + std::string(VerdictLabel(s.verdict)) + "\r\n";
}

// "外网中断 3 次: 网关之外 2, 无法判断 1" and a line per stretch, the first ones in time.
std::string StretchBlock(const SessionDiagnosis& d, StretchKind kind, std::string_view title,
                         std::string_view unit) {
  // The total comes from d.Count(kind), not from the stretches listed below, so it stays right
  // when the list is cut short.
  const uint64_t count = d.Count(kind);
  std::string text = std::string(title) + " " + std::to_string(count) + " " + std::string(unit);
  const auto& by = d.stretchesBy[size_t(kind)];
  bool first = true;
  // Only verdicts with a nonzero count are named; the first gets a colon, later ones a comma, e.g.
  // by = {0,2,0,0,1} names verdicts 1 and 4 as "2" and "1".
  for (size_t v = 0; v < kVerdictCount; ++v) {
    if (by[v] == 0) continue;
    text +=
        (first ? ": " : ", ") + std::string(VerdictLabel(Verdict(v))) + " " + std::to_string(by[v]);
    first = false;
  }
  text += "\r\n";
  size_t listed = 0;
  for (const Stretch& s : d.stretches) {
    if (s.kind != kind) continue;
    // The post-increment lets exactly kListedStretches lines through: the 51st matching stretch
    // sees listed == 50 and ends the loop; stretches keep the order of d.stretches.
    if (listed++ == kListedStretches) break;
    text += StretchLine(s);
  }
  // With count 53 the trailer reports 3 left out; the min keeps the unsigned subtraction from
  // wrapping.
  if (count > kListedStretches) {
    text += "  (另有 " + std::to_string(count - std::min<uint64_t>(count, kListedStretches)) + " " +
            std::string(unit) + "未列出)\r\n";
  }
  return text;
}

}  // namespace

std::string FinalReportText(const std::array<TargetPicture, 2>& targets, Session& session,
                            const FiguresSnapshot* figures) {
  std::string text;
  for (ProbeTarget target : kProbeTargets) {
    const TargetPicture& picture = targets[Index(target)];
    text += TargetReport(target, picture);
    // Statistics only for a target that was probed and only when a snapshot was given; the
    // snapshot is indexed like targets.
    if (figures && !picture.analysis.empty()) {
      text += StatisticsLine((*figures)[Index(target)].rtt) + "\r\n";
    }
    text += "\r\n";
  }
  text += "== 记录列表 ==\r\n";
  for (const ListTitle& list : kRecordLists) text += RecordListReport(session, list);
  return text;
}

std::string DiagnosisReportText(const SessionDiagnosis& d) {
  const LossFigures& l = d.losses;
  // The headline comes first, then outer and gateway probe and loss counts on one line, then
  // outages and high-ping spells.
  std::string text = "== 诊断 ==\r\n" + HeadlineText(d) + "\r\n";
  text += "外网探测 " + std::to_string(l.outerProbes) + " 次, 丢包 " + std::to_string(l.outerLost) +
          " 次; 网关探测 " + std::to_string(l.gatewayProbes) + " 次, 丢包 " +
          std::to_string(l.gatewayLost) + " 次\r\n";
  text += StretchBlock(d, StretchKind::Outage, "外网中断", "次");
  text += StretchBlock(d, StretchKind::HighPing, "外网高ping时段", "段");
  return text;
}

}  // namespace qv::cli
