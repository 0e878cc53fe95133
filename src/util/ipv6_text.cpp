#include "util/ipv6_text.h"

namespace qv {

// RFC 5952: lower-case groups without leading zeros, the longest run of two or more zero
// groups (the first of equals) as "::".
std::string Ipv6Text(const std::array<uint8_t, 16>& address) {
  uint16_t groups[8];
  for (int i = 0; i < 8; ++i) groups[i] = uint16_t(address[2 * i] << 8 | address[2 * i + 1]);
  int bestStart = -1, bestLength = 0;
  for (int i = 0; i < 8;) {
    if (groups[i] != 0) {
      ++i;
      continue;
    }
    int j = i;
    while (j < 8 && groups[j] == 0) ++j;
    if (j - i > bestLength && j - i >= 2) bestStart = i, bestLength = j - i;
    i = j;
  }
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string text;
  for (int i = 0; i < 8; ++i) {
    if (i == bestStart) {
      text += "::";
      i += bestLength - 1;
      continue;
    }
    if (!text.empty() && text.back() != ':') text += ':';
    std::string group;
    for (uint16_t g = groups[i]; g != 0; g >>= 4) group.insert(group.begin(), kDigits[g & 15]);
    text += group.empty() ? "0" : group;
  }
  return text;
}

}  // namespace qv
