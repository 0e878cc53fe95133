#include "util/date_time.h"

#include <cmath>

namespace qv {
namespace {

constexpr int64_t kSecondsPerDay = 86400;

// Days since 1970-01-01 of a proleptic Gregorian date (H. Hinnant's days_from_civil).
int64_t DaysFromCivil(int64_t y, int64_t m, int64_t d) {
  y -= m <= 2;
  int64_t era = (y >= 0 ? y : y - 399) / 400;
  int64_t yoe = y - era * 400;
  int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

void CivilFromDays(int64_t z, CalendarFields& f) {
  z += 719468;
  int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  int64_t doe = z - era * 146097;
  int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  int64_t mp = (5 * doy + 2) / 153;
  f.day = static_cast<int32_t>(doy - (153 * mp + 2) / 5 + 1);
  f.month = static_cast<int32_t>(mp < 10 ? mp + 3 : mp - 9);
  f.year = static_cast<int32_t>(yoe + era * 400 + (f.month <= 2));
}

const int64_t kEpochDays = DaysFromCivil(1899, 12, 30);

}  // namespace

// Like the variant-time conversion, the whole part counts days (negative before the epoch)
// and the fraction's magnitude is the time of day on that day, so -1.25 is 1899-12-29 06:00.
CalendarFields ToCalendarFields(DateTime time) {
  double whole = std::trunc(time);
  auto dayIndex = static_cast<int64_t>(whole);
  auto seconds = static_cast<int64_t>(std::llround(std::fabs(time - whole) * kSecondsPerDay));
  if (seconds >= kSecondsPerDay) {  // rounded up into the next calendar day
    seconds -= kSecondsPerDay;
    dayIndex += 1;
  }
  CalendarFields f;
  CivilFromDays(kEpochDays + dayIndex, f);
  f.dayOfWeek = static_cast<int32_t>(((dayIndex + 6) % 7 + 7) % 7);  // 1899-12-30 was Saturday
  f.hour = static_cast<int32_t>(seconds / 3600);
  f.minute = static_cast<int32_t>(seconds / 60 % 60);
  f.second = static_cast<int32_t>(seconds % 60);
  return f;
}

DateTime FromCalendarFields(const CalendarFields& fields) {
  int64_t days = DaysFromCivil(fields.year, fields.month, fields.day) - kEpochDays;
  double dayFraction =
      static_cast<double>(fields.hour * 3600 + fields.minute * 60 + fields.second) / kSecondsPerDay;
  return days >= 0 ? static_cast<double>(days) + dayFraction
                   : static_cast<double>(days) - dayFraction;
}

}  // namespace qv
