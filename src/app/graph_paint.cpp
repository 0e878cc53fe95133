/*
 * Draws the live graph with GDI into a DC that the caller supplies. PaintGraph lays out both plots
 * with PlotsIn and selects the given font and the stock DC pen. It then draws both frames, and
 * after them the outages, series and ticks when the graph has data, and last the pointer line,
 * before it restores the old objects. Y maps milliseconds to rows on a log scale. TimeScale maps
 * seconds to columns, and ColumnSpan does the reverse per column. Line and Frame change the colour
 * of the selected DC pen, so they rely on PaintGraph having selected DC_PEN first.
 */
#include "app/graph_paint.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "app/win/screen_scale.h"
#include "app/win/win_text.h"
#include "report/graph_text.h"

namespace qv::app {
namespace {

// Replies at or above this reach the top row of a plot, because Y caps the share at 1.
constexpr double kMaxMs = 5000;
// Pixel sizes at 96 DPI, scaled by ScreenScale: title above each plot, loss strip under it, tick
// labels under the strip, and side margins (the left one holds the ms labels).
constexpr int kTitleHeight = 16, kStripHeight = 10, kLabelHeight = 16, kLeftMargin = 56,
              kRightMargin = 10;

// Mixes each channel separately: with over 255, under 0 and opacity 0.25, the channel becomes
// lround(63.75) = 64.
COLORREF Blend(COLORREF over, double opacity, COLORREF under) {
  auto mix = [&](BYTE a, BYTE b) {
    return static_cast<BYTE>(std::lround(a * opacity + b * (1 - opacity)));
  };
  return RGB(mix(GetRValue(over), GetRValue(under)), mix(GetGValue(over), GetGValue(under)),
             mix(GetBValue(over), GetBValue(under)));
}

COLORREF TargetColour(ProbeTarget target) {
  return target == ProbeTarget::Gateway ? kGatewayColour : kOuterColour;
}

// Logarithmic, so that a 2 ms gateway and a 40 ms outer host both show their changes.
int Y(const PlotGeometry& plots, ProbeTarget target, double ms) {
  // Negative times count as 0. With height 100, 0 ms gives share 0 and the row top+99, 5000 ms
  // gives the row top, and 9 ms gives share log10(10)/log10(5001) ≈ 0.27 and the row
  // top+lround(99*0.73) = top+72.
  const double share = std::log10(1 + std::max(ms, 0.0)) / std::log10(1 + kMaxMs);
  // The last row is the frame's: a 0 ms reply lies on the row above it.
  return plots.top[Index(target)] +
         static_cast<int>(std::lround((plots.height - 1) * (1 - std::min(share, 1.0))));
}

// A view's seconds on the plots' pixels.
struct TimeScale {
  GraphSpan span;
  const PlotGeometry* plots;
  int X(double second) const {
    // Clamped, so seconds outside the span land on the left or right edge; span.to itself maps to
    // plots->right. For a span of 0..600 and a width of 600, second 300 gives left+300.
    const double share = (second - double(span.from)) / double(span.to - span.from);
    return plots->left +
           static_cast<int>(std::lround(std::clamp(share, 0.0, 1.0) * plots->width()));
  }
};

// An opaque ExtTextOutW with no text fills the rectangle with the background colour, and that
// background colour stays set on the DC.
void Fill(HDC dc, RECT rect, COLORREF colour) {
  SetBkColor(dc, colour);
  ExtTextOutW(dc, 0, 0, ETO_OPAQUE, &rect, nullptr, 0, nullptr);
}

// Alignment, colour and transparent mode are set on every call because callers mix TA_LEFT,
// TA_RIGHT and TA_CENTER; the GBK text is widened first.
void Text(HDC dc, int x, int y, const std::string& gbk, UINT align, COLORREF colour) {
  const std::wstring text = Wide(gbk);
  SetTextAlign(dc, align);
  SetTextColor(dc, colour);
  SetBkMode(dc, TRANSPARENT);
  TextOutW(dc, x, y, text.c_str(), static_cast<int>(text.size()));
}

// Draws with the DC pen's current colour, which works only while DC_PEN is selected into the DC.
void Line(HDC dc, int x0, int y0, int x1, int y1, COLORREF colour) {
  SetDCPenColor(dc, colour);
  MoveToEx(dc, x0, y0, nullptr);
  LineTo(dc, x1, y1);
}

void Frame(HDC dc, const PlotGeometry& plots, ProbeTarget target) {
  const int top = plots.top[Index(target)];
  Text(dc, plots.left, top - ScreenScale(kTitleHeight), std::string(TargetDisplayName(target)),
       TA_LEFT | TA_TOP, RGB(0x33, 0x33, 0x33));
  Fill(dc, RECT{plots.left, top, plots.right, top + plots.height}, kPlotBackground);
  // With the null brush, Rectangle draws only the grey outline, one pixel outside the plot, and
  // does not paint over the background just filled.
  SelectObject(dc, GetStockObject(NULL_BRUSH));
  SetDCPenColor(dc, RGB(0xcc, 0xcc, 0xcc));
  Rectangle(dc, plots.left - 1, top - 1, plots.right + 1, top + plots.height + 1);
  // Gridlines at 1, 10, 100 and 1000 ms, on the same log scale as the data, each labelled
  // right-aligned in the left margin.
  for (int ms : {1, 10, 100, 1000}) {
    const int y = Y(plots, target, ms);
    Line(dc, plots.left, y, plots.right, y, RGB(0xe4, 0xe4, 0xe4));
    Text(dc, plots.left - ScreenScale(4), y - ScreenScale(6), std::to_string(ms) + "ms",
         TA_RIGHT | TA_TOP, RGB(0x66, 0x66, 0x66));
  }
  // Labels the loss strip, level with the strip under the plot.
  Text(dc, plots.left - ScreenScale(4), top + plots.height + 1, "丢包", TA_RIGHT | TA_TOP,
       RGB(0x66, 0x66, 0x66));
}

// Tick marks hang 3 pixels under each plot's loss strip; GraphTickLabel receives the span's length
// along with each second.
void Ticks(HDC dc, const PlotGeometry& plots, const TimeScale& scale, ProbeTarget target) {
  const int64_t span = scale.span.to - scale.span.from;
  const int bottom = plots.top[Index(target)] + plots.height + ScreenScale(kStripHeight);
  for (int64_t s : GraphTicks(scale.span.from, scale.span.to)) {
    const int x = scale.X(double(s));
    Line(dc, x, bottom, x, bottom + ScreenScale(3), RGB(0x99, 0x99, 0x99));
    Text(dc, x, bottom + ScreenScale(4), GraphTickLabel(s, span), TA_CENTER | TA_TOP,
         RGB(0x66, 0x66, 0x66));
  }
}

// Outages are shaded on the outer plot only. Their times are in ms and the span is in seconds, so
// the span is scaled by 1000 to skip outages wholly outside it.
void Outages(HDC dc, const PlotGeometry& plots, const TimeScale& scale, const LiveGraph& graph) {
  const int top = plots.top[Index(ProbeTarget::Outer)];
  for (const GraphOutage& outage : graph.outages()) {
    if (outage.endMs < scale.span.from * 1000 || outage.startMs >= scale.span.to * 1000) continue;
    const int x0 = scale.X(outage.startMs / 1000.0);
    // At least 2 pixels wide so that a brief outage stays visible; the right end is then clipped
    // to the plot.
    const int x1 = std::max(scale.X(outage.endMs / 1000.0), x0 + 2);
    Fill(dc, RECT{x0, top, std::min(x1, plots.right), top + plots.height},
         OutageShade(outage.verdict));
  }
}

// Per pixel column: the band from the lowest to the highest reply, the mean line through
// the columns that have replies, the share of losses in the strip.
void Series(HDC dc, const PlotGeometry& plots, const LiveGraph& graph, GraphView view,
            ProbeTarget target) {
  const COLORREF band = BandColour(target), mean = TargetColour(target);
  const int stripBottom = plots.top[Index(target)] + plots.height + ScreenScale(kStripHeight);
  std::optional<POINT> previous;
  // Stops at the first column past the graph's last second, so nothing is drawn to the right of
  // the latest data.
  for (int x = plots.left; x < plots.right; ++x) {
    const std::optional<GraphSpan> span = ColumnSpan(graph, view, plots, x);
    if (!span || span->from > graph.lastSecond()) break;
    const EnvelopeCell cell = graph.Summary(target, *span);
    if (cell.losses > 0) {
      const double share = double(cell.losses) / double(cell.losses + cell.replies);
      // The strip's height is proportional to losses / (losses + replies), with a minimum of 2
      // pixels. At 96 DPI, 1 loss in 4 probes gives lround(8*0.25) = 2 pixels and 3 in 4 give 6.
      const int h =
          std::max(static_cast<int>(std::lround(ScreenScale(kStripHeight - 2) * share)), 2);
      Fill(dc, RECT{x, stripBottom - h, x + 1, stripBottom}, kLossColour);
    }
    if (cell.replies == 0) {
      // A column without replies breaks the mean line, so the next reply column does not join
      // across the gap.
      previous.reset();
      continue;
    }
    const int yMax = Y(plots, target, cell.maxMs), yMin = Y(plots, target, cell.minMs);
    // At least a pixel on either side of the mean, so that a steady line shows its band.
    const int top = plots.top[Index(target)];
    // The band runs from one row above the highest reply to one row below the lowest, clipped to
    // the plot; the bottom of a RECT is exclusive, hence +2.
    Fill(dc, RECT{x, std::max(yMax - 1, top), x + 1, std::min(yMin + 2, top + plots.height)}, band);
    const POINT at{x, Y(plots, target, double(cell.sumMs) / cell.replies)};
    if (previous) Line(dc, previous->x, previous->y, at.x, at.y, mean);
    // A one-pixel dot, so an isolated column with no neighbouring reply still shows its mean.
    Fill(dc, RECT{at.x, at.y, at.x + 1, at.y + 1}, mean);
    previous = at;
  }
}

}  // namespace

// With ScreenScale(n) == n and the graph window's area {0, 98, 760, 480}: left 56, right 750,
// extra 42, height (382-84)/2 = 149, top 114 and 305. The second plot then ends at 454, and its
// strip and labels fill the rest down to 480.
PlotGeometry PlotsIn(RECT area) {
  PlotGeometry plots;
  plots.left = area.left + ScreenScale(kLeftMargin);
  plots.right = area.right - ScreenScale(kRightMargin);
  const int extra = ScreenScale(kTitleHeight + kStripHeight + kLabelHeight);
  // The minimum of 10 keeps the plots drawable when the area is too small.
  plots.height = std::max(static_cast<int>(area.bottom - area.top - 2 * extra) / 2, 10);
  plots.top[0] = area.top + ScreenScale(kTitleHeight);
  plots.top[1] = plots.top[0] + plots.height + extra;
  return plots;
}

std::optional<GraphSpan> ColumnSpan(const LiveGraph& graph, GraphView view,
                                    const PlotGeometry& plots, int x) {
  if (x < plots.left || x >= plots.right || graph.empty()) return std::nullopt;
  const GraphSpan whole = graph.ViewSpan(view);
  const int64_t length = whole.to - whole.from, width = plots.width(), i = x - plots.left;
  // Integer division shares the view's seconds among the columns. For 600 s over 694 columns,
  // column 1 gets [0, 1) and column 0 gets [0, 0), which the next line widens to one second, so
  // neighbouring columns can cover the same second.
  GraphSpan span{whole.from + length * i / width, whole.from + length * (i + 1) / width};
  span.to = std::max(span.to, span.from + 1);
  return span;
}

COLORREF OutageShade(Verdict verdict) {
  // Verdicts beyond the table take its last colour.
  const size_t index = std::min<size_t>(static_cast<size_t>(verdict), kVerdictCount - 1);
  return Blend(ColourOf(kVerdictColours[index]), kOutageOpacity, kPlotBackground);
}

COLORREF BandColour(ProbeTarget target) {
  return Blend(TargetColour(target), kBandOpacity, kPlotBackground);
}

void PaintGraph(HDC dc, RECT area, const LiveGraph& graph, GraphView view, int pointerX,
                HFONT font) {
  const PlotGeometry plots = PlotsIn(area);
  HGDIOBJ oldFont = SelectObject(dc, font);
  HGDIOBJ oldPen = SelectObject(dc, GetStockObject(DC_PEN));
  // Frames first, then outage shades, then series drawn over them; the pointer line comes last so
  // that it stays on top.
  for (ProbeTarget target : kProbeTargets) Frame(dc, plots, target);
  if (!graph.empty()) {
    const TimeScale scale{graph.ViewSpan(view), &plots};
    Outages(dc, plots, scale, graph);
    for (ProbeTarget target : kProbeTargets) {
      Series(dc, plots, graph, view, target);
      Ticks(dc, plots, scale, target);
    }
  }
  if (!graph.empty() && pointerX >= plots.left && pointerX < plots.right) {
    for (ProbeTarget target : kProbeTargets) {
      const int top = plots.top[Index(target)];
      Line(dc, pointerX, top, pointerX, top + plots.height + ScreenScale(kStripHeight),
           RGB(0, 0, 0));
    }
  }
  SelectObject(dc, oldPen);
  SelectObject(dc, oldFont);
}

}  // namespace qv::app
