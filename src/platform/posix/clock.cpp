#include "platform/clock.h"

#include <time.h>

namespace qv {

// CLOCK_BOOTTIME keeps counting while the machine sleeps, so an episode that spans a suspend
// gets its real length; it never steps with wall-clock changes.
int64_t UptimeTicks() {
  timespec now{};
  clock_gettime(CLOCK_BOOTTIME, &now);
  return static_cast<int64_t>(now.tv_sec) * 10'000'000 + now.tv_nsec / 100;
}

DateTime CurrentTime() {
  time_t now = time(nullptr);
  tm local{};
  localtime_r(&now, &local);
  CalendarFields fields;
  fields.year = local.tm_year + 1900;
  fields.month = local.tm_mon + 1;
  fields.day = local.tm_mday;
  fields.dayOfWeek = local.tm_wday;
  fields.hour = local.tm_hour;
  fields.minute = local.tm_min;
  fields.second = local.tm_sec > 59 ? 59 : local.tm_sec;  // a leap second stays in its minute
  return FromCalendarFields(fields);
}

}  // namespace qv
