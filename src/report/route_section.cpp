/*
 * Builds the HTML of the route watch's report section. RouteSection returns nothing unless the
 * file was present; otherwise it joins a heading and note, the placements table and the strip. The
 * strip brings its own style block, so the shades CellClass names only show through the markup
 * Strip emits. Text from the log passes through HtmlEscape.
 */
#include "report/route_section.h"

#include "report/report_graph.h"

namespace qv {
namespace {

// The strip's shade of a cell by its loss share: none, a little, some, much, most; or no probe.
std::string CellClass(const StripCell& cell) {
  // No probe is tested first, which also keeps the division below from dividing by zero.
  if (cell.sent == 0) return "sn";
  const double share = double(cell.lost) / cell.sent;
  // No loss is told apart from a small share: 1 lost of 40 sent is 0.025, so s1; 3 of 40 is 0.075,
  // so s2.
  if (cell.lost == 0) return "s0";
  if (share < 0.05) return "s1";
  if (share < 0.2) return "s2";
  if (share < 0.5) return "s3";
  return "s4";
}

constexpr std::string_view kStripStyle =
    "<style>#strip td.c{width:6px;min-width:6px;padding:0;height:14px}"
    ".sn{background:#eee}.s0{background:#cfe8cf}.s1{background:#f3e7a1}"
    ".s2{background:#f2b96b}.s3{background:#e97a4a}.s4{background:#c0392b}"
    "#strip th.t{font-weight:normal;font-size:80%;text-align:left;white-space:nowrap}"
    "#strip-legend span{display:inline-block;width:12px;height:12px;margin:0 4px 0 10px;"
    "vertical-align:middle}</style>";

std::string PlacementsTable(const RouteLogData& route) {
  if (route.placements.empty()) {
    return "<p id=\"placements\">没有需要定位的外网中断（至少连续丢失 3 个探测）。</p>";
  }
  std::string html =
      "<div class=\"scroll\"><table id=\"placements\"><tr><th>#</th><th class=\"l\">开始</th>"
      "<th>时长</th><th class=\"l\">在哪一跳开始</th></tr>";
  for (size_t i = 0; i < route.placements.size(); ++i) {
    const RoutePlacementEntry& p = route.placements[i];
    html += "<tr><td>" + std::to_string(i + 1) + "</td><td class=\"l\">" + HtmlEscape(p.start) +
            "</td><td>约 " + std::to_string(p.seconds) + " 秒</td><td class=\"l\">" +
            HtmlEscape(p.text) + "</td></tr>";
  }
  return html + "</table></div>";
}

std::string Strip(const RouteStrip& strip) {
  if (strip.rows.empty()) return {};
  const size_t columns = strip.columns.size();
  std::string html =
      std::string(kStripStyle) +
      "<p class=\"note\" id=\"strip-legend\">各跳每段时间的丢包：<span class=\"s0\"></span>无"
      "<span class=\"s1\"></span>5%以下<span class=\"s2\"></span>20%以下"
      "<span class=\"s3\"></span>50%以下<span class=\"s4\"></span>50%及以上"
      "<span class=\"sn\"></span>没有探测</p>"
      "<div class=\"scroll\"><table id=\"strip\"><tr><th class=\"l\"></th>";
  // A time label about every 20 columns.
  for (size_t c = 0; c < columns; c += 20) {
    // With 45 columns the labels sit at columns 0, 20 and 40 with spans 20, 20 and 5, so the
    // header covers the body's columns exactly; substr(11) keeps the "HH:mm" of each column's
    // first minute.
    const size_t span = std::min<size_t>(20, columns - c);
    html += "<th class=\"t\" colspan=\"" + std::to_string(span) + "\">" +
            HtmlEscape(strip.columns[c].substr(11)) + "</th>";
  }
  html += "</tr>";
  for (size_t r = 0; r < strip.rows.size(); ++r) {
    html += "<tr><td class=\"l\">" + HtmlEscape(strip.rows[r]) + "</td>";
    for (size_t c = 0; c < columns; ++c) {
      // Every row of cells must hold columns.size() entries, as every column label is read here.
      const StripCell& cell = strip.cells[r][c];
      html += "<td class=\"c " + CellClass(cell) + "\" title=\"" + HtmlEscape(strip.columns[c]) +
              " " + std::to_string(cell.lost) + "/" + std::to_string(cell.sent) + "\"></td>";
    }
    html += "</tr>";
  }
  return html + "</table></div>";
}

}  // namespace

std::string RouteSection(const RouteLogData& route) {
  // A present file with no placements still gets the note; the strip is left out when it has no
  // rows.
  if (!route.present) return {};
  return "<h2>哪一跳（路由监视）</h2><p class=\"note\">会话中跟踪到外网目标的路由，低速探测每一跳。"
         "某一跳丢包而其后的跳不丢，是那台路由器限制自己的回应，不算故障；中断定位在丢包一直延续到"
         "目的地的第一跳。</p>" +
         PlacementsTable(route) + Strip(route.strip);
}

}  // namespace qv
