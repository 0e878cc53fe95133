/*
 * Parses the flow file's lines back into probe samples and converts its time stamps to and from a
 * count of seconds. ParseFlowLine first matches the start and stop lines exactly. It then splits a
 * probe line into a 19-character stamp, a four-space gap, and either the failure text or the reply
 * prefix, digits and suffix. StampSeconds checks the stamp's separators, digits and calendar
 * ranges before handing the date to DaysFromCivil, and Digits is the one digit reader behind both.
 */
#include "core/flow_line.h"

#include <cstdio>

#include "core/log_files.h"
#include "util/date_time.h"

namespace qv {
namespace {

constexpr size_t kStampLength = 19;  // "yyyy-MM-dd HH:mm:ss"
constexpr std::string_view kStampGap = "    ";
constexpr std::string_view kReplyPrefix = "响应时间：";
constexpr std::string_view kReplySuffix = "ms";
constexpr std::string_view kFailure = "超时或出现故障";
constexpr int64_t kSecondsPerDay = 86400;

// Reads exactly `count` decimal digits from `at`, where each caller has already made sure the
// range lies inside `text`; a sign, space or any other non-digit fails.
bool Digits(std::string_view text, size_t at, size_t count, int64_t& value) {
  value = 0;
  for (size_t i = at; i < at + count; ++i) {
    const char c = text[i];
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
  }
  return true;
}

}  // namespace

int64_t StampSeconds(std::string_view s) {
  if (s.size() != kStampLength || s[4] != '-' || s[7] != '-' || s[10] != ' ' || s[13] != ':' ||
      s[16] != ':') {
    return -1;
  }
  int64_t y, mo, d, h, mi, se;
  if (!Digits(s, 0, 4, y) || !Digits(s, 5, 2, mo) || !Digits(s, 8, 2, d) ||
      !Digits(s, 11, 2, h) || !Digits(s, 14, 2, mi) || !Digits(s, 17, 2, se)) {
    return -1;
  }
  // A day past its month's length, such as February 30, gives -1, as do hour 24 and minute or
  // second 60.
  if (mo < 1 || mo > 12 || d < 1 || d > DaysInMonth(y, mo) || h > 23 || mi > 59 || se > 59) {
    return -1;
  }
  // Example: "1970-01-02 01:00:05" gives 1 * 86400 + 3600 + 5 = 90005, with days counted from
  // 1970-01-01 as FlowSample states.
  return DaysFromCivil(y, mo, d) * kSecondsPerDay + h * 3600 + mi * 60 + se;
}

std::string StampText(int64_t second) {
  int64_t days = second / kSecondsPerDay;
  // Division truncates toward zero, so seconds before 1970 leave a negative remainder; moving one
  // day into it keeps the time of day in 0..86399. Example: -1 gives days 0 and rest -1, then rest
  // 86399 and days -1, that is 1969-12-31 23:59:59.
  int64_t rest = second % kSecondsPerDay;
  if (rest < 0) {
    rest += kSecondsPerDay;
    --days;
  }
  const CivilDate date = CivilFromDays(days);
  char text[96];
  std::snprintf(text, sizeof text, "%04lld-%02lld-%02lld %02lld:%02lld:%02lld",
                static_cast<long long>(date.year), static_cast<long long>(date.month),
                static_cast<long long>(date.day), static_cast<long long>(rest / 3600),
                static_cast<long long>(rest / 60 % 60), static_cast<long long>(rest % 60));
  return text;
}

FlowLineKind ParseFlowLine(std::string_view line, FlowSample& sample) {
  if (line == kFlowStartLine) return FlowLineKind::Start;
  if (line == kStopLine) return FlowLineKind::Stop;
  // A line too short for a stamp and its gap is refused here, so the fixed offsets below stay
  // inside it.
  if (line.size() < kStampLength + kStampGap.size()) return FlowLineKind::Unreadable;
  if (line.substr(kStampLength, kStampGap.size()) != kStampGap) return FlowLineKind::Unreadable;
  const int64_t second = StampSeconds(line.substr(0, kStampLength));
  if (second < 0) return FlowLineKind::Unreadable;
  const std::string_view rest = line.substr(kStampLength + kStampGap.size());
  if (rest == kFailure) {
    sample = {second, -1};
    return FlowLineKind::Probe;
  }
  if (!rest.starts_with(kReplyPrefix) || !rest.ends_with(kReplySuffix)) {
    return FlowLineKind::Unreadable;
  }
  const std::string_view number =
      rest.substr(kReplyPrefix.size(), rest.size() - kReplyPrefix.size() - kReplySuffix.size());
  // A round trip is shorter than the probe's 5 s wait; ten digits would already overflow.
  if (number.empty() || number.size() > 9) return FlowLineKind::Unreadable;
  int64_t value;
  if (!Digits(number, 0, number.size(), value)) return FlowLineKind::Unreadable;
  // At most nine digits were read, so the value is below 10^9 and fits int32_t.
  sample = {second, static_cast<int32_t>(value)};
  return FlowLineKind::Probe;
}

}  // namespace qv
