// The route watch's file of a session (外网/4.路由记录.txt) read back for the report: each
// outage's placement and a hop x time strip of loss. A session without the file (an older
// one, or the watch off) reads as no data.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qv {

struct RoutePlacementEntry {
  std::string start;  // "yyyy-MM-dd HH:mm:ss", GBK as written
  int32_t seconds = 0;
  std::string text;   // "路由1：从第4跳 … 起丢包，…" as written
};

struct StripCell {
  uint32_t sent = 0;
  uint32_t lost = 0;
};

// Rows: one per hop of each route (route order, then hop order); columns: time.
struct RouteStrip {
  static constexpr size_t kMaxColumns = 120;  // minutes merged beyond that
  static constexpr size_t kMaxRows = 64;
  std::vector<std::string> rows;     // "路由1 第4跳 198.18.3.2"
  std::vector<std::string> columns;  // the first minute of each column, "yyyy-MM-dd HH:mm"
  std::vector<std::vector<StripCell>> cells;  // [row][column]
};

struct RouteLogData {
  bool present = false;
  std::vector<RoutePlacementEntry> placements;
  RouteStrip strip;
};

std::string RouteLogPath(std::string_view sessionDirectory);

// Reads the file when it is there; lines it does not know are skipped.
RouteLogData ReadRouteLog(std::string_view sessionDirectory);

}  // namespace qv
