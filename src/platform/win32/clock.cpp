#include "platform/clock.h"

#include <windows.h>

namespace qv {

// The unbiased interrupt time is monotonic, counts in 100 ns and cannot fail; wall-clock
// changes never move it.
int64_t UptimeTicks() {
  ULONGLONG ticks = 0;
  ::QueryUnbiasedInterruptTime(&ticks);
  return static_cast<int64_t>(ticks);
}

DateTime CurrentTime() {
  SYSTEMTIME now;
  ::GetLocalTime(&now);
  CalendarFields fields;
  fields.year = now.wYear;
  fields.month = now.wMonth;
  fields.day = now.wDay;
  fields.dayOfWeek = now.wDayOfWeek;
  fields.hour = now.wHour;
  fields.minute = now.wMinute;
  fields.second = now.wSecond;
  return FromCalendarFields(fields);
}

}  // namespace qv
