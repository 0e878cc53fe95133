#include "platform/time_format.h"

#include <windows.h>

#include "platform/clock.h"

namespace qv {
namespace {

// The platform calls write at most 49 bytes of text into their 50-byte buffers.
constexpr int kFormatBufferLength = 50;

SYSTEMTIME ToSystemTime(DateTime time) {
  CalendarFields f = ToCalendarFields(time);
  SYSTEMTIME st{};
  st.wYear = static_cast<WORD>(f.year);
  st.wMonth = static_cast<WORD>(f.month);
  st.wDayOfWeek = static_cast<WORD>(f.dayOfWeek);
  st.wDay = static_cast<WORD>(f.day);
  st.wHour = static_cast<WORD>(f.hour);
  st.wMinute = static_cast<WORD>(f.minute);
  st.wSecond = static_cast<WORD>(f.second);
  return st;
}

}  // namespace

// The date call replaces the date pictures and copies the rest; the time call then reads
// that output as its own pattern. The user's locale decides any day or month names.
std::string FormatTime(DateTime time, std::string_view pattern) {
  if (pattern.empty()) pattern = kDefaultTimePattern;
  SYSTEMTIME st = ToSystemTime(time);
  std::string patternZ(pattern);
  char dated[kFormatBufferLength] = {};
  if (::GetDateFormatA(0, 0, &st, patternZ.c_str(), dated, kFormatBufferLength) == 0) return {};
  char timed[kFormatBufferLength] = {};
  if (::GetTimeFormatA(0, 0, &st, dated, timed, kFormatBufferLength) == 0) return {};
  return timed;
}

std::string FormatTime() { return FormatTime(CurrentTime()); }

}  // namespace qv
