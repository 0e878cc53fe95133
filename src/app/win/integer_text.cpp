/*
 * Holds the integer entry's character filter and normalising rule, with no window involved.
 */
#include "app/win/integer_text.h"

#include <cstdint>
#include <limits>

namespace qv::app {

bool AcceptsIntegerChar(wchar_t ch) {
  return (ch >= L'0' && ch <= L'9') || ch == L'-' || ch < 0x20;
}

std::string NormaliseIntegerText(std::string_view text) {
  size_t at = 0;
  while (at < text.size() && (text[at] == ' ' || text[at] == '\t')) ++at;
  bool negative = at < text.size() && text[at] == '-';
  if (negative) ++at;
  // Saturates one past the int32 range, so the sign still chooses the right limit.
  constexpr int64_t kLimit = int64_t{std::numeric_limits<int32_t>::max()} + 1;
  int64_t value = 0;
  for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at) {
    value = value * 10 + (text[at] - '0');
    // For "-99999999999" the value stops at 2147483648 and the minus gives -2147483648, the int32
    // minimum; without the minus the next clamp gives 2147483647.
    if (value > kLimit) value = kLimit;
  }
  if (negative) value = -value;
  if (value > std::numeric_limits<int32_t>::max()) value = std::numeric_limits<int32_t>::max();
  if (value == 0) return {};
  return std::to_string(value);
}

}  // namespace qv::app
