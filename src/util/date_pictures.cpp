// The picture languages of the platform's date and time formatting calls, for the editions
// that have no such call. Names are English.
#include <array>
#include <cstdio>

#include "util/date_time.h"
#include "util/gbk_bytes.h"

namespace qv {
namespace {

constexpr std::array<const char*, 7> kDayNames = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                                  "Thursday", "Friday", "Saturday"};
constexpr std::array<const char*, 12> kMonthNames = {
    "January", "February", "March",     "April",   "May",      "June",
    "July",    "August",   "September", "October", "November", "December"};

std::string Number(int32_t value, bool twoDigits) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, twoDigits ? "%02d" : "%d", static_cast<int>(value));
  return buffer;
}

std::string Name(const char* full, size_t count) {
  std::string name = full;
  return count == 3 ? name.substr(0, 3) : name;
}

std::string DatePicture(const CalendarFields& f, char letter, size_t count) {
  switch (letter) {
    case 'd':
      if (count <= 2) return Number(f.day, count == 2);
      return Name(kDayNames[static_cast<size_t>(f.dayOfWeek % 7)], count);
    case 'M':
      if (count <= 2) return Number(f.month, count == 2);
      return Name(kMonthNames[static_cast<size_t>((f.month + 11) % 12)], count);
    case 'y':
      if (count <= 2) return Number(f.year % 100, count == 2);
      return Number(f.year, false);
    default:  // 'g', the era
      return "A.D.";
  }
}

std::string TimePicture(const CalendarFields& f, char letter, size_t count) {
  bool twoDigits = count >= 2;
  switch (letter) {
    case 'h':
      return Number(f.hour % 12 == 0 ? 12 : f.hour % 12, twoDigits);
    case 'H':
      return Number(f.hour, twoDigits);
    case 'm':
      return Number(f.minute, twoDigits);
    case 's':
      return Number(f.second, twoDigits);
    default:  // 't', the morning/afternoon marker
      return std::string(f.hour < 12 ? "AM" : "PM").substr(0, twoDigits ? 2 : 1);
  }
}

bool IsDateLetter(char c) { return c == 'd' || c == 'M' || c == 'y' || c == 'g'; }
bool IsTimeLetter(char c) { return c == 'h' || c == 'H' || c == 'm' || c == 's' || c == 't'; }

// Copies the text of a quoted run behind the opening quote at `i`; two quotes inside stand
// for one. Returns the offset behind the closing quote.
size_t CopyQuoted(std::string_view pattern, size_t i, std::string& out) {
  ++i;
  while (i < pattern.size()) {
    if (pattern[i] == '\'') {
      if (i + 1 >= pattern.size() || pattern[i + 1] != '\'') return i + 1;
      ++i;
    }
    out.push_back(pattern[i++]);
  }
  return i;
}

// One formatting pass: runs of a picture letter are replaced, quoted text loses its quotes,
// and everything else (double-byte characters as a whole) is copied.
template <typename IsPicture, typename Replace>
std::string FormatPass(std::string_view pattern, IsPicture isPicture, Replace replace) {
  std::string out;
  size_t i = 0;
  while (i < pattern.size()) {
    char c = pattern[i];
    if (c == '\'') {
      i = CopyQuoted(pattern, i, out);
    } else if (IsGbkLeadByte(c)) {
      size_t width = i + 1 < pattern.size() ? 2 : 1;
      out.append(pattern.substr(i, width));
      i += width;
    } else if (isPicture(c)) {
      size_t count = 1;
      while (i + count < pattern.size() && pattern[i + count] == c) ++count;
      out.append(replace(c, count));
      i += count;
    } else {
      out.push_back(c);
      ++i;
    }
  }
  return out;
}

}  // namespace

// The date pass runs first and the time pass reads its output, as with the platform calls.
std::string FormatPictures(const CalendarFields& fields, std::string_view pattern) {
  std::string dated = FormatPass(pattern, IsDateLetter, [&](char c, size_t count) {
    return DatePicture(fields, c, count > 4 ? 4 : count);
  });
  return FormatPass(dated, IsTimeLetter, [&](char c, size_t count) {
    return TimePicture(fields, c, count > 2 ? 2 : count);
  });
}

}  // namespace qv
