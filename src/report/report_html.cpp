/*
 * Builds the whole report page as one string. ReportHtml appends the style sheet, then each
 * section in a fixed order, then the column JSON and the pointer script. Each section function
 * reads the SessionData without changing it and returns its markup. WorstMinutes and Problems
 * return an empty string when they have nothing to show. Text from outside the program, such as
 * the directory, the addresses and read problems, passes through HtmlEscape. Numbers go through N,
 * Percent and Ms, which show "-" where a value is missing.
 */
#include "report/report_html.h"

#include "core/diagnosis_text.h"
#include "core/flow_line.h"
#include "core/latency_stats.h"
#include "report/graph_text.h"
#include "report/report_colours.h"
#include "report/report_graph.h"
#include "report/report_page_assets.h"
#include "report/route_section.h"
#include "util/conversions.h"

namespace qv {
namespace {

// "0~80ms", "81~160ms" … "641~999ms", "≥1000ms", "超时/丢包" for buckets 0..7.
std::string BucketLabel(size_t b) {
  const auto& marks = kBucketUpperMarksMs;
  // An index below the number of marks is a range from one past the previous mark up to its own
  // mark. The next index covers everything past the last mark. Any later index is the timeout/loss
  // bucket.
  if (b < marks.size()) {
    const int32_t low = b == 0 ? 0 : marks[b - 1] + 1;
    return std::to_string(low) + "~" + std::to_string(marks[b]) + "ms";
  }
  if (b == marks.size()) return "≥" + std::to_string(marks.back() + 1) + "ms";
  return "超时/丢包";
}

std::string N(uint64_t n) { return std::to_string(n); }

std::string Percent(uint64_t part, uint64_t whole) {
  // A zero whole shows "-" rather than dividing by zero. Otherwise the share gets two decimals: 1
  // of 3 gives "33.33%".
  if (whole == 0) return "-";
  return FixedText(double(part) * 100.0 / double(whole), 2) + "%";
}

std::string Ms(const std::optional<int32_t>& value) {
  return value ? std::to_string(*value) + "ms" : "-";
}

std::string TargetName(ProbeTarget target) { return std::string(TargetDisplayName(target)); }

std::string Header(const SessionData& data, const ReportContext& context) {
  int64_t first = INT64_MAX, last = INT64_MIN;
  for (const TargetFlow& flow : data.targets) {
    // Only targets that sent probes count. If none did, first stays above last and the time span
    // line is skipped.
    if (flow.probes == 0) continue;
    first = std::min(first, flow.firstSecond);
    last = std::max(last, flow.lastSecond);
  }
  std::string html =
      "<h1>网络稳定性报告</h1><p class=\"meta\">日志目录：" + HtmlEscape(data.directory) + "</p>";
  if (first <= last) {
    // Seconds are counted inclusively, so first 100 and last 159 make 60 s.
    html += "<p class=\"meta\">" + StampText(first) + " 至 " + StampText(last) + "，共 " +
            DurationText((last - first + 1) * 1000) + "</p>";
    // Adds a warning under the span when SpanCannotBeASession judges last − first too long for one
    // test.
    if (SpanCannotBeASession(last - first)) {
      html +=
          "<p class=\"meta\" id=\"span\">记录的时间跨度超过十年，不可能是一次测试："
          "测试期间电脑的时钟被改过（或记录被改动过），时间轴按记录的时间画出，"
          "中断和时长可能不可信。</p>";
    }
  }
  std::string targets;
  for (ProbeTarget target : kProbeTargets) {
    const std::string& address = context.addresses[Index(target)];
    // Unknown addresses are empty and are skipped. The targets line appears only if at least one
    // address is known.
    if (address.empty()) continue;
    targets += (targets.empty() ? "" : "，") + TargetName(target) + " " + HtmlEscape(address);
  }
  if (!targets.empty()) html += "<p class=\"meta\">目标：" + targets + "</p>";
  // thresholdMs[0] is shown for IP and thresholdMs[1] for the outer target.
  html += "<p class=\"meta\" id=\"threshold\">高ping阈值：IP " +
          N(uint64_t(data.options.thresholdMs[0])) + "ms，外网 " +
          N(uint64_t(data.options.thresholdMs[1])) + "ms";
  if (!context.thresholdSource.empty()) html += "（" + HtmlEscape(context.thresholdSource) + "）";
  return html + "</p>";
}

std::string VerdictBlock(const SessionData& data) {
  const SessionDiagnosis& d = data.diagnosis;
  // A session without trouble gets class v5, which the style sheet colours apart from the verdict
  // classes. Of the verdict classes, the style sheet styles only v0 to v2 beyond the plain
  // .verdict look.
  const int kind = d.anyTrouble ? int(d.headline) : 5;
  return "<p class=\"verdict v" + std::to_string(kind) + "\" id=\"verdict\">" +
         HtmlEscape(HeadlineText(d)) + "</p>";
}

std::string Facts(const SessionData& data) {
  const SessionDiagnosis& d = data.diagnosis;
  const LossFigures& l = d.losses;
  std::string html = "<ul class=\"facts\">";
  html += "<li>外网探测 " + N(l.outerProbes) + " 次，丢包 " + N(l.outerLost) + " 次（" +
          Percent(l.outerLost, l.outerProbes) + "）；网关探测 " + N(l.gatewayProbes) +
          " 次，丢包 " + N(l.gatewayLost) + " 次（" + Percent(l.gatewayLost, l.gatewayProbes) +
          "）</li>";
  // The per-verdict split of outer losses shows only when there were any. It names only verdicts
  // with a nonzero count.
  if (l.outerLost > 0) {
    html += "<li>外网的丢包：";
    bool any = false;
    for (size_t v = 0; v < kVerdictCount; ++v) {
      if (l.lostBy[v] == 0) continue;
      html += std::string(any ? "，" : "") + std::string(VerdictLabel(Verdict(v))) + " " +
              N(l.lostBy[v]) + " 次";
      any = true;
    }
    html += "</li>";
  }
  html += "<li>最长的中断：";
  bool any = false;
  for (size_t v = 0; v < kVerdictCount; ++v) {
    const int64_t ms = d.longestOutageMs[v];
    // Verdicts with no outage are skipped. If every verdict is skipped, the item reads 没有 instead.
    if (ms <= 0) continue;
    html += std::string(any ? "；" : "") + std::string(VerdictLabel(Verdict(v))) + " " +
            DurationText(ms);
    any = true;
  }
  html += std::string(any ? "" : "没有") + "</li>";
  // One item per stretch kind: its total from Count, then the nonzero per-verdict counts from
  // stretchesBy, which is indexed by kind and then by verdict.
  const std::array<std::pair<StretchKind, std::string_view>, 2> kinds = {
      {{StretchKind::Outage, "外网中断共 "}, {StretchKind::HighPing, "外网高ping时段共 "}}};
  for (const auto& [kind, title] : kinds) {
    html += "<li>" + std::string(title) + N(d.Count(kind)) + " 段";
    for (size_t v = 0; v < kVerdictCount; ++v) {
      const uint64_t n = d.stretchesBy[size_t(kind)][v];
      if (n > 0) html += "，" + std::string(VerdictLabel(Verdict(v))) + " " + N(n) + " 段";
    }
    html += "</li>";
  }
  html += "</ul>";
  return html;
}

std::string LegendItem(Rgb colour, std::string_view label) {
  return "<span><i class=\"sw\" style=\"background:" + CssColour(colour) + "\"></i>" +
         std::string(label) + "</span>";
}

std::string Graph(const SessionData& data) {
  // The tooltip div shares the graph div with the SVG. The style sheet makes .graph relative, so
  // the script can place the tip against the graph.
  return "<h2>时间轴</h2><div class=\"graph\">" + TimeAxisSvg(data) +
         "<div class=\"tip\" id=\"tip\"></div></div><p class=\"legend note\">" +
         LegendItem(kTargetColours[0], "IP 响应时间（每列最小~最大，线为平均）") +
         LegendItem(kTargetColours[1], "外网响应时间") + LegendItem(kLossColour, "丢包") +
         LegendItem(kVerdictColours[size_t(Verdict::Local)], "本地问题") +
         LegendItem(kVerdictColours[size_t(Verdict::BeyondGateway)], "网关之外") +
         LegendItem(kVerdictColours[size_t(Verdict::Mixed)], "混合") +
         LegendItem(kVerdictColours[size_t(Verdict::GatewayOnly)], "仅网关") + "</p>";
}

std::string FiguresTable(const SessionData& data) {
  std::string html =
      "<h2>统计</h2><div class=\"scroll\"><table id=\"figures\"><tr><th class=\"l\"></th>";
  for (ProbeTarget t : kProbeTargets) html += "<th colspan=\"2\">" + TargetName(t) + "</th>";
  html += "</tr><tr><td class=\"l\">探测次数</td>";
  // Headings follow kProbeTargets while rows walk data.targets. They line up because data.targets
  // is indexed by Index(target), which Problems relies on too.
  for (const TargetFlow& f : data.targets) html += "<td colspan=\"2\">" + N(f.probes) + "</td>";
  html += "</tr>";
  for (size_t b = 0; b < kBucketCount; ++b) {
    html += "<tr><td class=\"l\">" + BucketLabel(b) + "</td>";
    for (const TargetFlow& f : data.targets) {
      // Each bucket row shows the bucket's count and its share of that target's probes.
      html += "<td>" + N(f.buckets[b]) + "</td><td>" + Percent(f.buckets[b], f.probes) + "</td>";
    }
    html += "</tr>";
  }
  // Adds a row with one two-column cell per target, filled by the given function.
  auto row = [&](std::string_view label, auto value) {
    html += "<tr><td class=\"l\">" + std::string(label) + "</td>";
    for (const TargetFlow& f : data.targets) html += "<td colspan=\"2\">" + value(f) + "</td>";
    html += "</tr>";
  };
  row("平均", [](const TargetFlow& f) {
    // A target without probes has no mean to show.
    return f.probes ? FixedText(f.average.mean, 0) + "ms" : std::string("-");
  });
  row("抖动", [](const TargetFlow& f) {
    auto j = f.rtt.JitterMs();
    return j ? FixedText(*j, 2) + "ms" : std::string("-");
  });
  // Ms shows "-" when the statistic has no value.
  row("中位数", [](const TargetFlow& f) { return Ms(f.rtt.QuantileMs(0.5)); });
  row("p95", [](const TargetFlow& f) { return Ms(f.rtt.QuantileMs(0.95)); });
  row("p99", [](const TargetFlow& f) { return Ms(f.rtt.QuantileMs(0.99)); });
  row("最大", [](const TargetFlow& f) { return Ms(f.rtt.MaxMs()); });
  row("最长连续丢包", [](const TargetFlow& f) { return N(f.rtt.longestLossRun()) + " 次"; });
  return html + "</table></div>";
}

std::string StretchesTable(const SessionData& data) {
  const SessionDiagnosis& d = data.diagnosis;
  std::string html = "<h2>外网中断与高ping时段</h2>";
  // With no stretches, the section keeps its heading and says so instead of showing an empty
  // table.
  if (d.stretches.empty()) return html + "<p>没有中断，也没有高ping时段。</p>";
  html +=
      "<p class=\"note\">中断：外网连续丢包，从第一个丢失的探测发出起，到第一个恢复的探测发出止；"
      "高ping时段：外网超过 " +
      N(uint64_t(data.options.thresholdMs[1])) +
      "ms 的连续响应（按记录的规则）。判断看同一时间网关的探测。</p>";
  // When some stretches were left out, the note sets the total of both kinds' counts against the
  // number listed.
  if (d.stretchesLeftOut > 0) {
    html += "<p class=\"note\">共 " +
            N(d.Count(StretchKind::Outage) + d.Count(StretchKind::HighPing)) +
            " 段，这里列出最长的 " + N(d.stretches.size()) + " 段。</p>";
  }
  html +=
      "<div class=\"scroll\"><table id=\"stretches\"><tr><th>#</th><th class=\"l\">目标</th>"
      "<th class=\"l\">类型</th><th class=\"l\">开始</th><th>时长</th><th>探测</th>"
      "<th class=\"l\">判断</th></tr>";
  for (size_t i = 0; i < d.stretches.size(); ++i) {
    const Stretch& s = d.stretches[i];
    // The row class v<verdict> lets the style sheet colour the verdict cell. The # column matches
    // data-ep on the graph's bands.
    html += "<tr class=\"v" + std::to_string(int(s.verdict)) + "\"><td>" + N(i + 1) +
            "</td><td class=\"l\">" + TargetName(ProbeTarget::Outer) + "</td><td class=\"l\">" +
            (s.kind == StretchKind::Outage ? "中断" : "高ping") + "</td><td class=\"l\">" +
            StampText(s.StartSecond()) + "</td><td>约 " + DurationText(s.DurationMs()) +
            (s.openAtEnd ? "（到结束）" : "") + "</td><td>" + N(s.badProbes) +
            "</td><td class=\"l vd\">" + std::string(VerdictLabel(s.verdict)) + "</td></tr>";
  }
  return html + "</table></div>";
}

std::string WorstMinutes(const SessionData& data) {
  const auto& minutes = data.diagnosis.worstMinutes;
  if (minutes.empty()) return {};
  std::string html =
      "<h2>最差的几分钟（外网）</h2><div class=\"scroll\"><table id=\"minutes\"><tr>"
      "<th class=\"l\">分钟</th><th>外网丢包</th><th>外网高ping</th><th>网关丢包</th>"
      "<th>网关高ping</th></tr>";
  for (const TroubleMinute& m : minutes) {
    // Keeps the stamp's first 16 characters, which runs down to the minute.
    html += "<tr><td class=\"l\">" + StampText(m.minuteSecond).substr(0, 16) + "</td><td>" +
            N(uint64_t(m.outerLosses)) + "</td><td>" + N(uint64_t(m.outerHigh)) + "</td><td>" +
            N(uint64_t(m.gatewayLosses)) + "</td><td>" + N(uint64_t(m.gatewayHigh)) + "</td></tr>";
  }
  return html + "</table></div>";
}

std::string Problems(const SessionData& data) {
  std::string items;
  for (ProbeTarget t : kProbeTargets) {
    const TargetFlow& f = data.targets[Index(t)];
    const std::string file = HtmlEscape(FlowFilePath(data.directory, t));
    // A target whose log could not be read reports its refusal. One that was read but has no stop
    // line is flagged as still running or not stopped normally.
    if (!f.present) {
      items += "<li>" + file + " " + HtmlEscape(f.refusal) + "，这一目标没有数据</li>";
    } else if (!f.sawStop) {
      items += "<li>" + file + " 没有停止行：会话仍在进行，或没有正常停止</li>";
    }
    if (data.problemCount[Index(t)] > 0) {
      items += "<li>" + file + " 有 " + N(data.problemCount[Index(t)]) + " 行未能读入</li>";
    }
  }
  for (const ReadProblem& p : data.problems) {
    items += "<li>" + TargetName(p.target) + " 第 " + N(p.lineNumber) + " 行：" +
             HtmlEscape(p.reason) + "</li>";
  }
  const uint64_t named = data.problems.size();
  const uint64_t all = data.problemCount[0] + data.problemCount[1];
  // problemCount counts every unread line, while problems holds only the listed ones. The rest are
  // summed into one item.
  if (all > named) items += "<li>其余 " + N(all - named) + " 行不再一一列出</li>";
  // Without any item, the whole section is left out.
  if (items.empty()) return {};
  return "<h2>读取记录时的问题</h2><ul id=\"problems\">" + items + "</ul>";
}

}  // namespace

std::string ReportHtml(const SessionData& data, const ReportContext& context) {
  std::string html =
      "<!DOCTYPE html><html lang=\"zh-CN\"><head><meta charset=\"utf-8\">"
      "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"
      "<title>网络稳定性报告</title><style>";
  html += ReportStyle();
  html += "</style></head><body>";
  html += Header(data, context);
  // A snapshot note follows the header when the session was still running as it was read.
  if (context.snapshot) html += "<p class=\"meta\" id=\"snapshot\">测试仍在进行：本报告是生成时的快照，之后的记录不在其中。</p>";
  html += VerdictBlock(data);
  html += Facts(data);
  html += Graph(data);
  html += FiguresTable(data);
  html += StretchesTable(data);
  html += RouteSection(data.route);
  html += WorstMinutes(data);
  html += Problems(data);
  html += "<p class=\"note\">由 quorvane 生成";
  if (!context.generatedAt.empty()) html += "，" + context.generatedAt;
  // The column data sits in a non-executing JSON script element with id "columns", which
  // kReportScript parses. It comes before the inline script, which reads it as soon as it runs.
  html += "。</p><script type=\"application/json\" id=\"columns\">" + ColumnDataJson(data) +
          "</script><script>";
  html += kReportScript;
  html += "</script></body></html>\n";
  return html;
}

}  // namespace qv
