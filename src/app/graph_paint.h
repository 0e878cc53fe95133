// Drawing the line graph into a device context: two plots on one time axis, gateway above,
// outer host below, each with its loss strip and time labels. Pure GDI on a given DC, so the
// window draws into a memory bitmap and shows it in one copy.
#pragma once

#include <windows.h>

#include <array>
#include <optional>

#include "report/live_graph.h"
#include "report/report_colours.h"

namespace qv::app {

// Where the plots lie in the area given to them.
struct PlotGeometry {
  int left = 0;              // first pixel column of the plots
  int right = 0;             // one past the last
  std::array<int, 2> top{};  // by target
  int height = 0;
  int width() const { return right - left; }
};
PlotGeometry PlotsIn(RECT area);

// The seconds that the pixel column at `x` stands for in `view`, or none outside the plots.
std::optional<GraphSpan> ColumnSpan(const LiveGraph& graph, GraphView view,
                                    const PlotGeometry& plots, int x);

// The report page's colours.
inline constexpr COLORREF ColourOf(Rgb c) { return RGB(c.red, c.green, c.blue); }
inline constexpr COLORREF kGatewayColour = ColourOf(kTargetColours[Index(ProbeTarget::Gateway)]);
inline constexpr COLORREF kOuterColour = ColourOf(kTargetColours[Index(ProbeTarget::Outer)]);
inline constexpr COLORREF kLossColour = ColourOf(qv::kLossColour);
inline constexpr COLORREF kPlotBackground = ColourOf(qv::kPlotBackground);
// An outage's shade: its verdict's colour at the page's opacity over the plot's background.
COLORREF OutageShade(Verdict verdict);
// A target's band: its colour at the page's opacity over the plot's background.
COLORREF BandColour(ProbeTarget target);

// Everything inside `area` (the caller has filled it); `pointerX` marks the column under the
// pointer, -1 for none.
void PaintGraph(HDC dc, RECT area, const LiveGraph& graph, GraphView view, int pointerX,
                HFONT font);

}  // namespace qv::app
