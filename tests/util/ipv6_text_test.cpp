// IPv6 address texts: the same compressed form in both editions.
#include "util/ipv6_text.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

std::array<uint8_t, 16> Groups(std::array<uint16_t, 8> g) {
  std::array<uint8_t, 16> a{};
  for (int i = 0; i < 8; ++i) a[2 * i] = uint8_t(g[i] >> 8), a[2 * i + 1] = uint8_t(g[i]);
  return a;
}

TEST(Ipv6Text, CompressesTheLongestZeroRun) {
  const std::vector<std::pair<std::array<uint16_t, 8>, std::string>> table{
      {{0, 0, 0, 0, 0, 0, 0, 0}, "::"},
      {{0, 0, 0, 0, 0, 0, 0, 1}, "::1"},
      {{0xfd77, 0, 0, 0, 0, 0, 0, 1}, "fd77::1"},
      {{0xfd77, 1, 0, 0, 0, 0, 0, 2}, "fd77:1::2"},
      {{0xfe80, 0, 0, 0, 0x0203, 0x04ff, 0xfe05, 0x0607}, "fe80::203:4ff:fe05:607"},
      {{1, 0, 0, 2, 0, 0, 0, 3}, "1:0:0:2::3"},      // the longer run
      {{1, 0, 0, 2, 0, 0, 3, 4}, "1::2:0:0:3:4"},    // the first of two equal runs
      {{1, 0, 2, 3, 4, 5, 6, 7}, "1:0:2:3:4:5:6:7"},  // a single zero group stays
      {{0xabcd, 0xef01, 0x2345, 0x6789, 0xabcd, 0xef01, 0x2345, 0x6789},
       "abcd:ef01:2345:6789:abcd:ef01:2345:6789"},
      {{1, 2, 3, 4, 5, 6, 0, 0}, "1:2:3:4:5:6::"},
  };
  for (const auto& [groups, text] : table) EXPECT_EQ(Ipv6Text(Groups(groups)), text);
}

}  // namespace
}  // namespace qv
