// The report's time axis: both targets stacked on one time scale, each a min/max band per
// column with its mean line, losses marked below it and episodes shaded.
#pragma once

#include <string>

#include "report/session_reader.h"

namespace qv {

// The <svg> element (GBK text).
std::string TimeAxisSvg(const SessionData& data);
// The columns' values as a JSON text for the page's pointer script.
std::string ColumnDataJson(const SessionData& data);

std::string HtmlEscape(std::string_view text);

}  // namespace qv
