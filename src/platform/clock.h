// Time sources: a monotonic uptime clock for durations and the local wall clock for stamps.
#pragma once

#include <cstdint>

#include "util/date_time.h"

namespace qv {

// Time since the system started in 100 ns units, from a clock that never steps back.
int64_t UptimeTicks();

// Local wall-clock time in whole seconds.
DateTime CurrentTime();

}  // namespace qv
