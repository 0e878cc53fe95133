/*
 * Formats a time stamp by splitting the time into calendar fields and filling in the pattern's
 * pictures.
 */
#include "platform/time_format.h"

#include "platform/clock.h"

namespace qv {

std::string FormatTime(DateTime time, std::string_view pattern) {
  if (pattern.empty()) pattern = kDefaultTimePattern;
  return FormatPictures(ToCalendarFields(time), pattern);
}

// Reads the clock on every call, and the empty pattern falls back to the default.
std::string FormatTime() { return FormatTime(CurrentTime()); }

}  // namespace qv
