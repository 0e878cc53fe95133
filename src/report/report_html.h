// The session report as one self-contained HTML page: no network, no external script or
// font; an inline SVG carries the time axis, so the page reads fully without scripts, and a
// small inline script only adds the values under the pointer. Built as GBK text like every
// other text of the program; the caller writes it out as UTF-8.
#pragma once

#include <array>
#include <string>

#include "report/session_reader.h"

namespace qv {

struct ReportContext {
  std::array<std::string, 2> addresses;  // GBK; empty when not known (a log directory alone)
  std::string generatedAt;               // "yyyy-MM-dd HH:mm:ss"
  std::string thresholdSource;           // GBK: where the high-ping thresholds came from
  bool snapshot = false;                 // the session was still running when it was read
};

std::string ReportHtml(const SessionData& data, const ReportContext& context);

// What the time axis is drawn from, kept apart for tests: one shaded band per episode.
inline constexpr std::string_view kEpisodeBandClass = "ep";

}  // namespace qv
