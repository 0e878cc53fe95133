/*
 * Reads the outer target's route log into route placements and a loss strip. Only whole lines with
 * a 19-character stamp followed by a four-space gap are used. Outage lines become placement
 * entries. Per-hop lines with a sent count are summed per row and minute in a Minutes collector.
 * BuildStrip then folds the minutes into at most RouteStrip::kMaxColumns columns. A log that
 * cannot be opened gives data with present false and nothing else.
 */
#include "report/route_log_reader.h"

#include <map>

#include "core/probe_target.h"
#include "net/route_log_text.h"
#include "platform/fs.h"
#include "report/line_source.h"
#include "util/conversions.h"

namespace qv {
namespace {

constexpr size_t kStampLength = 19;  // "yyyy-MM-dd HH:mm:ss"
constexpr std::string_view kGap = "    ";

// The number after `key` in `line`, or -1.
int64_t NumberAfter(std::string_view line, std::string_view key) {
  const size_t at = line.find(key);
  if (at == std::string_view::npos) return -1;
  int64_t value = 0;
  size_t i = at + key.size();
  // A digit must follow the key directly. Digits are read until the first non-digit, so "发送:12
  // 丢失:3" gives 12 for "发送:".
  if (i >= line.size() || line[i] < '0' || line[i] > '9') return -1;
  for (; i < line.size() && line[i] >= '0' && line[i] <= '9'; ++i) value = value * 10 + (line[i] - '0');
  return value;
}

struct Minutes {
  std::vector<std::string> order;  // minutes as they came
  std::map<std::string, std::map<std::string, StripCell>> byRow;  // row -> minute -> cell
  std::vector<std::string> rows;
};

// "<stamp>    路由R 第K跳 ADDR 发送:N 丢失:M …"
void TakeMinuteLine(std::string_view line, Minutes& minutes) {
  const std::string_view rest = line.substr(kStampLength + kGap.size());
  const size_t sent = rest.find(" 发送:");
  if (sent == std::string_view::npos) return;
  const std::string row(rest.substr(0, sent));
  const int64_t s = NumberAfter(rest, "发送:");
  const int64_t l = NumberAfter(rest, "丢失:");
  if (s < 0 || l < 0) return;
  const std::string minute(line.substr(0, 16));
  // A minute is appended only when it differs from the last one. So order holds each minute once,
  // as long as a minute's lines come together.
  if (minutes.order.empty() || minutes.order.back() != minute) minutes.order.push_back(minute);
  auto found = minutes.byRow.find(row);
  if (found == minutes.byRow.end()) {
    // Rows are kept in first-seen order up to kMaxRows. Lines of any later new row are dropped,
    // though their minute has already been recorded.
    if (minutes.rows.size() >= RouteStrip::kMaxRows) return;
    minutes.rows.push_back(row);
    found = minutes.byRow.emplace(row, std::map<std::string, StripCell>{}).first;
  }
  StripCell& cell = found->second[minute];
  cell.sent += uint32_t(s);
  cell.lost += uint32_t(l);
}

// "<stamp>    外网中断 开始:<stamp> 约:N秒 丢失:M次 … 路由R：…"
void TakePlacementLine(std::string_view line, RouteLogData& data) {
  const size_t start = line.find("开始:");
  const size_t route = line.find(" 路由");
  if (start == std::string_view::npos || route == std::string_view::npos) return;
  RoutePlacementEntry entry;
  // start + 5 skips "开始:", five bytes in GBK, to reach the 19-character stamp. route + 1 drops the
  // space before 路由. A missing or negative 约: value gives 0 seconds.
  entry.start = std::string(line.substr(start + 5, kStampLength));
  entry.seconds = int32_t(std::max<int64_t>(NumberAfter(line, "约:"), 0));
  entry.text = std::string(line.substr(route + 1));
  data.placements.push_back(std::move(entry));
}

RouteStrip BuildStrip(const Minutes& minutes) {
  RouteStrip strip;
  strip.rows = minutes.rows;
  const size_t n = minutes.order.size();
  // per is the ceiling of the minute count over kMaxColumns. With 3 × kMaxColumns minutes, every
  // third minute starts a column and names it, and that column's cells sum three minutes.
  const size_t per = n == 0 ? 1 : (n + RouteStrip::kMaxColumns - 1) / RouteStrip::kMaxColumns;
  std::map<std::string, size_t> columnOf;
  for (size_t i = 0; i < n; ++i) {
    if (i % per == 0) strip.columns.push_back(minutes.order[i]);
    columnOf[minutes.order[i]] = strip.columns.size() - 1;
  }
  for (const std::string& row : strip.rows) {
    std::vector<StripCell> cells(strip.columns.size());
    for (const auto& [minute, cell] : minutes.byRow.at(row)) {
      StripCell& into = cells[columnOf.at(minute)];
      into.sent += cell.sent;
      into.lost += cell.lost;
    }
    strip.cells.push_back(std::move(cells));
  }
  return strip;
}

}  // namespace

std::string RouteLogPath(std::string_view sessionDirectory) {
  return JoinPath(JoinPath(sessionDirectory, TargetFolderName(ProbeTarget::Outer)),
                  kRouteLogFileName);
}

RouteLogData ReadRouteLog(std::string_view sessionDirectory) {
  RouteLogData data;
  LineSource source(RouteLogPath(sessionDirectory));
  if (!source.opened()) return data;
  data.present = true;
  Minutes minutes;
  std::string_view line;
  LineState state;
  while (source.Next(line, state)) {
    // Partial lines, short lines and lines without the gap after the stamp are skipped before any
    // substr past the stamp is taken.
    if (state != LineState::Whole || line.size() < kStampLength + kGap.size() ||
        line.substr(kStampLength, kGap.size()) != kGap) {
      continue;
    }
    const std::string_view rest = line.substr(kStampLength + kGap.size());
    if (rest.starts_with("外网中断")) {
      TakePlacementLine(line, data);
    } else if (rest.starts_with("路由") && rest.find(" 发送:") != std::string_view::npos) {
      TakeMinuteLine(line, minutes);
    }
  }
  data.strip = BuildStrip(minutes);
  return data;
}

}  // namespace qv
