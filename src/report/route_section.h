// The report's section of the route watch: where each outage starts on the route, and a
// hop x time strip of each hop's loss over the session. Empty without the watch's file.
#pragma once

#include <string>

#include "report/route_log_reader.h"

namespace qv {

std::string RouteSection(const RouteLogData& route);

}  // namespace qv
