// DateTime: days since 1899-12-30 00:00 local time as a double, the fraction being the time
// of day. The program's clock fills it in whole seconds.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace qv {

using DateTime = double;

struct CalendarFields {
  int32_t year = 1899;
  int32_t month = 12;   // 1..12
  int32_t day = 30;     // 1..31
  int32_t dayOfWeek = 6;  // 0 = Sunday
  int32_t hour = 0;
  int32_t minute = 0;
  int32_t second = 0;
};

inline constexpr std::string_view kDefaultTimePattern = "yyyy-MM-dd HH:mm:ss";
inline constexpr std::string_view kLogDirectoryPattern = "yyyyMMddHHmmss";

// The proleptic Gregorian calendar, any year: days since 1970-01-01 of a civil date and back
// (H. Hinnant's days_from_civil and civil_from_days).
struct CivilDate {
  int64_t year = 1970;
  int64_t month = 1;  // 1..12
  int64_t day = 1;    // 1..31
};
int64_t DaysFromCivil(int64_t year, int64_t month, int64_t day);
CivilDate CivilFromDays(int64_t days);
int64_t DaysInMonth(int64_t year, int64_t month);  // month 1..12

// Whole seconds, rounded to the nearest second like the platform's variant-time conversion.
CalendarFields ToCalendarFields(DateTime time);
DateTime FromCalendarFields(const CalendarFields& fields);

// Replaces the date and time pictures of `pattern` (yyyy, MM, dd, HH, mm, ss and the other
// pictures of the platform's date and time picture languages) with the fields' values;
// every other character is copied. The Windows edition uses the platform's own formatting.
std::string FormatPictures(const CalendarFields& fields, std::string_view pattern);

}  // namespace qv
