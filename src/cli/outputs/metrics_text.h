// The figures of both targets in the Prometheus text exposition format (version 0.0.4).
#pragma once

#include <string>

#include "cli/target_figures.h"

namespace qv::cli {

inline constexpr const char* kMetricsContentType = "text/plain; version=0.0.4; charset=utf-8";

// UTF-8; every family with its HELP and TYPE lines, both targets in each.
std::string MetricsText(const FiguresSnapshot& figures);

}  // namespace qv::cli
