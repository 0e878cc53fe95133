#include "util/adapter_text.h"

#include <gtest/gtest.h>

#include <vector>

namespace qv {
namespace {

TEST(AdapterText, MacIsUpperCaseHexPairsJoinedByDashes) {
  struct Case {
    std::vector<uint8_t> bytes;
    size_t length;
    const char* text;
  };
  const Case cases[] = {
      {{0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E}, 6, "00-1A-2B-3C-4D-5E"},
      {{0x01, 0x02, 0x0A, 0x0F, 0x00, 0xFF}, 6, "01-02-0A-0F-00-FF"},  // single digits padded
      {{0xAB, 0xCD, 0xEF, 0x01, 0x23, 0x45, 0x67, 0x89}, 8, "AB-CD-EF-01-23-45-67-89"},
      {{0xAB, 0xCD, 0xEF}, 2, "AB-CD"},  // only the first `length` bytes
      {{0x7F}, 1, "7F"},
      {{0x12, 0x34}, 0, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(MacText(c.bytes.data(), c.length), c.text) << c.text;
  EXPECT_EQ(MacText(nullptr, 0), "");
}

TEST(AdapterText, TypeNamesAndNumbers) {
  struct Case {
    int32_t type;
    const char* text;
  };
  const Case cases[] = {
      {1, "OTHER"}, {6, "ETHERNET"},  {9, "TOKENRING"}, {15, "FDDI"},
      {23, "PPP"},  {24, "LOOPBACK"}, {28, "SLIP"},     {71, "IEEE80211"},
      {131, "131"}, {0, "0"},         {144, "144"},     {-1, "-1"},
  };
  for (const Case& c : cases) EXPECT_EQ(AdapterTypeText(c.type), c.text) << c.type;
}

TEST(AdapterText, AdapterKeyStartsAtTheFirstBrace) {
  EXPECT_EQ(AdapterKeyOf("\\DEVICE\\TCPIP_{00000002-0000-0000-0000-4E6574446576}"),
            "{00000002-0000-0000-0000-4E6574446576}");
  EXPECT_EQ(AdapterKeyOf("a{b}{c}"), "{b}{c}");
  EXPECT_EQ(AdapterKeyOf("{x}"), "{x}");
  EXPECT_EQ(AdapterKeyOf("eth0"), "eth0");  // no brace: the whole name
  EXPECT_EQ(AdapterKeyOf(""), "");
}

// The first entry whose key equals the adapter name exactly; a name without a brace keys
// only an adapter of exactly that name.
TEST(AdapterText, FriendlyNameOfTheFirstEntryWithTheSameKey) {
  const std::vector<InterfaceNameEntry> table = {
      {2, "\\DEVICE\\TCPIP_{AA}", "本地连接", "{AA}"},
      {3, "\\DEVICE\\TCPIP_{AA}", "second", "{AA}"},
      {4, "eth0", "wired", "eth0"},
      {5, "\\DEVICE\\TCPIP_{BB}", "", "{BB}"},
  };
  EXPECT_EQ(FriendlyNameOf(table, "{AA}"), "本地连接");
  EXPECT_EQ(FriendlyNameOf(table, "eth0"), "wired");
  EXPECT_EQ(FriendlyNameOf(table, "ETH0"), "");  // case counts
  EXPECT_EQ(FriendlyNameOf(table, "{aa}"), "");
  EXPECT_EQ(FriendlyNameOf(table, "\\DEVICE\\TCPIP_{AA}"), "");  // the key, not the device
  EXPECT_EQ(FriendlyNameOf(table, "{BB}"), "");
  EXPECT_EQ(FriendlyNameOf({}, "{AA}"), "");
}

}  // namespace
}  // namespace qv
