// Time stamps by picture pattern ("yyyy-MM-dd HH:mm:ss", "yyyyMMddHHmmss").
#pragma once

#include <string>
#include <string_view>

#include "util/date_time.h"

namespace qv {

// An empty pattern means kDefaultTimePattern. Results longer than 49 bytes are not supported.
std::string FormatTime(DateTime time, std::string_view pattern = {});

// The current time by the default pattern.
std::string FormatTime();

}  // namespace qv
