/*
 * Draws the session's time axis as SVG text and writes the matching column data as JSON. AxisOf
 * fixes the seconds shown. Grid, Bands and Series then append to one string in that order, so
 * later shapes paint over earlier ones. Each of them uses Axis::X for time and Y for a panel's
 * milliseconds. The two targets get stacked panels of equal height, each with a loss strip below
 * it. ColumnDataJson hands the same geometry constants to the page script, so that a pointer
 * position maps back to a column.
 */
#include "report/report_graph.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/diagnosis_text.h"
#include "core/flow_line.h"
#include "core/json_text.h"
#include "report/graph_text.h"
#include "report/report_html.h"

namespace qv {
namespace {

// These are units of the SVG viewBox. The plot runs from x 56 to 990, 934 wide. The panel of index
// 1 starts 204 below that of index 0, at y 230.
constexpr double kWidth = 1000;
constexpr double kLeft = 56;
constexpr double kRight = 10;
constexpr double kPlotWidth = kWidth - kLeft - kRight;
constexpr double kTop = 26;
constexpr double kPanelHeight = 140;
constexpr double kPanelStep = kPanelHeight + 64;  // panel, loss strip, time labels, title
constexpr double kLossStrip = 10;
constexpr double kMaxMs = 5000;

std::string Num(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", value);
  std::string s = text;
  // Drops a trailing ".0": 26.0 prints "26", and 12.34 prints "12.3".
  if (s.size() > 2 && s.compare(s.size() - 2, 2, ".0") == 0) s.resize(s.size() - 2);
  return s;
}

struct Axis {
  int64_t origin = 0;
  int64_t end = 1;  // one past the last second

  double X(double second) const {
    // The span is at least one second, so an axis whose end equals its origin does not divide by
    // zero. Seconds outside the span clamp to the plot's edges. With origin 100 and end 200,
    // second 150 maps to 56 + 0.5 × 934 = 523.
    const double share = (second - double(origin)) / double(std::max<int64_t>(end - origin, 1));
    return kLeft + std::clamp(share, 0.0, 1.0) * kPlotWidth;
  }
};

double PanelTop(ProbeTarget target) { return kTop + double(Index(target)) * kPanelStep; }

// Logarithmic, so that a 2 ms gateway and a 40 ms outer host both show their changes.
double Y(ProbeTarget target, double ms) {
  // A reply maps by log10(1 + ms) against log10(1 + 5000). 1000 ms comes to about 0.81 of the
  // panel's height up from its bottom. Anything at or past 5000 ms sits on the top edge, and
  // negatives sit on the bottom.
  const double share = std::log10(1 + std::max(ms, 0.0)) / std::log10(1 + kMaxMs);
  return PanelTop(target) + kPanelHeight * (1 - std::min(share, 1.0));
}

Axis AxisOf(const SessionData& data) {
  Axis axis;
  axis.origin = data.envelope.originSecond();
  int64_t last = axis.origin;
  for (const TargetFlow& flow : data.targets) {
    // The axis ends one second after the latest last second of any target that sent probes. If no
    // target sent any, it spans only the origin second.
    if (flow.probes > 0) last = std::max(last, flow.lastSecond);
  }
  axis.end = last + 1;
  return axis;
}

void Grid(std::string& svg, const Axis& axis) {
  for (ProbeTarget target : kProbeTargets) {
    const double top = PanelTop(target);
    svg += "<text class=\"pt\" x=\"" + Num(kLeft) + "\" y=\"" + Num(top - 8) + "\">" +
           std::string(TargetDisplayName(target)) + "</text>";
    svg += "<rect class=\"pf\" x=\"" + Num(kLeft) + "\" y=\"" + Num(top) + "\" width=\"" +
           Num(kPlotWidth) + "\" height=\"" + Num(kPanelHeight) + "\"/>";
    // Reference lines at 1, 10, 100 and 1000 ms, placed by the same Y as the data so that they
    // line up with it.
    for (int ms : {1, 10, 100, 1000}) {
      const std::string y = Num(Y(target, ms));
      svg += "<line class=\"gl\" x1=\"" + Num(kLeft) + "\" x2=\"" + Num(kWidth - kRight) +
             "\" y1=\"" + y + "\" y2=\"" + y + "\"/><text class=\"yl\" x=\"" + Num(kLeft - 4) +
             "\" y=\"" + Num(Y(target, ms) + 4) + "\">" + std::to_string(ms) + "ms</text>";
    }
    svg += "<text class=\"yl\" x=\"" + Num(kLeft - 4) + "\" y=\"" +
           Num(top + kPanelHeight + kLossStrip) + "\">丢包</text>";
    const int64_t span = axis.end - axis.origin;
    const double labelY = top + kPanelHeight + kLossStrip + 20;
    // Tick seconds and their labels come from GraphTicks and GraphTickLabel; the label is given
    // the whole span.
    for (int64_t s : GraphTicks(axis.origin, axis.end)) {
      const std::string x = Num(axis.X(s));
      svg += "<line class=\"tk\" x1=\"" + x + "\" x2=\"" + x + "\" y1=\"" + Num(top) + "\" y2=\"" +
             Num(top + kPanelHeight + kLossStrip + 4) + "\"/><text class=\"xl\" x=\"" + x +
             "\" y=\"" + Num(labelY) + "\">" + GraphTickLabel(s, span) + "</text>";
    }
  }
}

void Bands(std::string& svg, const SessionData& data, const Axis& axis) {
  const std::vector<Stretch>& stretches = data.diagnosis.stretches;
  for (size_t i = 0; i < stretches.size(); ++i) {
    const Stretch& s = stretches[i];
    const double x0 = axis.X(double(s.startMs) / 1000.0);
    // Stretch times are in milliseconds and the axis is in seconds. A width of at least 2 keeps a
    // short stretch visible. Bands are drawn only over the outer target's panel. data-ep is the
    // 1-based number that the stretches table shows in its # column.
    const double width = std::max(axis.X(double(s.endMs) / 1000.0) - x0, 2.0);
    svg += "<rect class=\"" + std::string(kEpisodeBandClass) + " v" +
           std::to_string(int(s.verdict)) + "\" data-ep=\"" + std::to_string(i + 1) + "\" x=\"" +
           Num(x0) + "\" y=\"" + Num(PanelTop(ProbeTarget::Outer)) + "\" width=\"" + Num(width) +
           "\" height=\"" + Num(kPanelHeight) + "\"><title>" + std::to_string(i + 1) + ". 外网 " +
           (s.kind == StretchKind::Outage ? "中断 " : "高ping ") + StampText(s.StartSecond()) +
           " 约" + DurationText(s.DurationMs()) + (s.openAtEnd ? "（到结束）" : "") + "，" +
           std::string(VerdictLabel(s.verdict)) + "</title></rect>";
  }
}

void Series(std::string& svg, const SessionData& data, const Axis& axis, ProbeTarget target) {
  const Envelope& env = data.envelope;
  std::string band, mean, loss;
  bool inLine = false;
  const double stripTop = PanelTop(target) + kPanelHeight + 2;
  for (size_t c = 0; c < env.columnCount(); ++c) {
    const EnvelopeCell& cell = env.Cell(c, target);
    // Each envelope column covers columnSeconds from the origin. The last column's width is cut at
    // axis.end, with a minimum of 0.6 so that it stays drawn.
    const int64_t from = env.originSecond() + int64_t(c) * env.columnSeconds();
    const double x0 = axis.X(from);
    const double width = std::max(axis.X(std::min(from + env.columnSeconds(), axis.end)) - x0, 0.6);
    if (cell.losses > 0) {
      // The loss mark's height is the column's share of losses times the strip height, at least 2:
      // 3 losses and 1 reply give 0.75 × 10 = 7.5.
      const double share = double(cell.losses) / double(cell.losses + cell.replies);
      const double h = std::max(kLossStrip * share, 2.0);
      loss += "M" + Num(x0) + " " + Num(stripTop + kLossStrip - h) + "h" + Num(width) + "v" +
              Num(h) + "h-" + Num(width) + "z";
    }
    // A column without replies ends the mean line. The next column with replies starts a new piece
    // with M rather than joining across the gap.
    if (cell.replies == 0) {
      inLine = false;
      continue;
    }
    const double top = Y(target, cell.maxMs);
    // The band runs from the greatest reply, higher on screen, down to the least one. It is at
    // least 1 tall, so equal values still show.
    const double height = std::max(Y(target, cell.minMs) - top, 1.0);
    band += "M" + Num(x0) + " " + Num(top) + "h" + Num(width) + "v" + Num(height) + "h-" +
            Num(width) + "z";
    const double avg = double(cell.sumMs) / cell.replies;
    mean += (inLine ? "L" : "M") + Num(x0 + width / 2) + " " + Num(Y(target, avg));
    inLine = true;
  }
  const std::string t = std::to_string(Index(target));
  // Each kind is one path per target and is left out when empty. The t0/t1 classes pick the
  // target's colour in the style sheet.
  if (!band.empty()) svg += "<path class=\"bd t" + t + "\" d=\"" + band + "\"/>";
  if (!mean.empty()) svg += "<path class=\"mn t" + t + "\" d=\"" + mean + "\"/>";
  if (!loss.empty()) svg += "<path class=\"ls\" d=\"" + loss + "\"/>";
}

}  // namespace

// Escapes the five characters that are special in HTML text and attributes. Every other byte,
// multibyte text included, is copied unchanged.
std::string HtmlEscape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&#39;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

std::string TimeAxisSvg(const SessionData& data) {
  // Two panel steps less 20: 26 + 408 − 20 = 414.
  const double height = kTop + 2 * kPanelStep - 20;
  std::string svg = "<svg id=\"axis\" viewBox=\"0 0 " + Num(kWidth) + " " + Num(height) +
                    "\" role=\"img\" aria-label=\"两个目标的响应时间与丢包\">";
  // An empty envelope still yields an <svg> element, with nothing in it. The script returns early
  // in that case because cols is empty.
  if (data.envelope.empty()) return svg + "</svg>";
  const Axis axis = AxisOf(data);
  Grid(svg, axis);
  Bands(svg, data, axis);
  for (ProbeTarget target : kProbeTargets) Series(svg, data, axis, target);
  // The cursor line starts at x 0. The style sheet keeps it hidden until the script moves it and
  // shows it.
  svg += "<line id=\"cursor\" x1=\"0\" x2=\"0\" y1=\"" + Num(kTop) + "\" y2=\"" + Num(height - 30) +
         "\"/>";
  return svg + "</svg>";
}

std::string ColumnDataJson(const SessionData& data) {
  const Envelope& env = data.envelope;
  // Without columns, the default axis from 0 to 1 is written.
  const Axis axis = env.empty() ? Axis{} : AxisOf(data);
  // Per column and target: least, greatest and mean reply, losses, replies (-1: no reply).
  JsonArray columns;
  for (size_t c = 0; c < env.columnCount(); ++c) {
    JsonArray column;
    for (ProbeTarget target : kProbeTargets) {
      const EnvelopeCell& cell = env.Cell(c, target);
      // Each column holds ten values, five per target in kProbeTargets order, which the script
      // reads at offsets 0 and 5. A -1 stands in for least, greatest and mean when there was no
      // reply; losses are still given.
      if (cell.replies == 0) {
        column.Int(-1).Int(-1).Int(-1).Int(cell.losses).Int(0);
        continue;
      }
      column.Int(cell.minMs)
          .Int(cell.maxMs)
          .Raw(Num(double(cell.sumMs) / cell.replies))
          .Int(cell.losses)
          .Int(cell.replies);
    }
    columns.Raw(column.Close());
  }
  // origin, end, step, left, plot and width let the script turn a pointer's x back into a second
  // and a column index, using the same arithmetic as Axis::X.
  return JsonObject()
      .Int("origin", axis.origin)
      .Int("end", axis.end)
      .Int("step", env.columnSeconds())
      .Raw("left", Num(kLeft))
      .Raw("plot", Num(kPlotWidth))
      .Raw("width", Num(kWidth))
      .Raw("cols", columns.Close())
      .Close();
}

}  // namespace qv
