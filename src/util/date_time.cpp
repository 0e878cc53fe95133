/*
 * Converts between the program's DateTime, a double counting days from 1899-12-30, and calendar
 * fields. The civil-date routines count days from 1970-01-01, and kEpochDays shifts between the
 * two origins. ToCalendarFields splits the double into whole days and rounded seconds.
 * FromCalendarFields goes back, putting the time fraction on the side of the day count's sign.
 */
#include "util/date_time.h"

#include <cmath>

namespace qv {
namespace {

constexpr int64_t kSecondsPerDay = 86400;

// The 1970-based index of 1899-12-30; adding a DateTime's whole day count to it gives the count
// that CivilFromDays reads.
const int64_t kEpochDays = DaysFromCivil(1899, 12, 30);

}  // namespace

int64_t DaysFromCivil(int64_t y, int64_t m, int64_t d) {
  // Years are counted from March, so January and February belong to the previous year and the leap
  // day falls at the year's end.
  y -= m <= 2;
  // Rounds the division toward minus infinity, so negative years land in the right 400-year era.
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  // Day of the March-based year: March 1 gives 0, and January 1 (m = 1) gives (153*10+2)/5 = 306.
  const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

CivilDate CivilFromDays(int64_t z) {
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const int64_t doe = z - era * 146097;
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  CivilDate date;
  date.day = doy - (153 * mp + 2) / 5 + 1;
  date.month = mp < 10 ? mp + 3 : mp - 9;
  date.year = yoe + era * 400 + (date.month <= 2);
  return date;
}

int64_t DaysInMonth(int64_t y, int64_t m) {
  static constexpr int64_t kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // The Gregorian rule: 1900 is not a leap year, 2000 is. m must lie in 1..12 to index kDays.
  const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
  return m == 2 && leap ? 29 : kDays[m - 1];
}

// Like the variant-time conversion, the whole part counts days (negative before the epoch)
// and the fraction's magnitude is the time of day on that day, so -1.25 is 1899-12-29 06:00.
CalendarFields ToCalendarFields(DateTime time) {
  double whole = std::trunc(time);
  auto dayIndex = static_cast<int64_t>(whole);
  // The fraction's magnitude is the time of day: -1.25 gives a whole part of -1 and 0.25 * 86400 =
  // 21600 seconds, which is 06:00.
  auto seconds = static_cast<int64_t>(std::llround(std::fabs(time - whole) * kSecondsPerDay));
  // A fraction such as 0.9999999 rounds to 86400 seconds, which becomes 00:00:00 of the next day.
  if (seconds >= kSecondsPerDay) {  // rounded up into the next calendar day
    seconds -= kSecondsPerDay;
    dayIndex += 1;
  }
  CalendarFields f;
  const CivilDate date = CivilFromDays(kEpochDays + dayIndex);
  f.year = static_cast<int32_t>(date.year);
  f.month = static_cast<int32_t>(date.month);
  f.day = static_cast<int32_t>(date.day);
  // The double modulo keeps negative indexes in 0..6, so day -1 gives 5, a Friday.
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
  // Negative days subtract the fraction, the reverse of ToCalendarFields: 1899-12-29 06:00 gives
  // -1 - 0.25 = -1.25.
  return days >= 0 ? static_cast<double>(days) + dayFraction
                   : static_cast<double>(days) - dayFraction;
}

}  // namespace qv
