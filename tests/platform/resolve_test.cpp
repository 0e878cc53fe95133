// Host text to IPv4 address, without any lookup leaving the machine: a dotted address
// resolves to itself, and an empty name or one with a control character is never looked up.
#include "platform/resolve.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

TEST(ResolveIPv4, DottedAddressResolvesToItself) {
  struct Case {
    const char* text;
    uint32_t hostOrder;
  };
  for (const Case& c : {Case{"127.0.0.1", 0x7f000001}, Case{"10.1.2.3", 0x0a010203},
                        Case{"198.18.255.254", 0xc612fffe}}) {
    const auto resolved = ResolveIPv4(c.text);
    ASSERT_TRUE(resolved.has_value()) << c.text;
    EXPECT_EQ(resolved->dotted, c.text);
    const auto* bytes = reinterpret_cast<const unsigned char*>(&resolved->address);
    EXPECT_EQ(uint32_t(bytes[0] << 24 | bytes[1] << 16 | bytes[2] << 8 | bytes[3]), c.hostOrder)
        << c.text;  // network byte order
  }
}

TEST(ResolveIPv4, EmptyNameDoesNotResolve) { EXPECT_FALSE(ResolveIPv4("").has_value()); }

// A pasted address with a line break or another control character is not an address, even
// where the number before it is one: nothing is looked up, nothing would be probed.
TEST(ResolveIPv4, ANameWithAControlCharacterDoesNotResolve) {
  // Only texts whose number reader stops at the control character: the others would go to the
  // machine's resolver where the rule were missing.
  for (const char* text :
       {"127.0.0.1\r\nlog=1", "127.0.0.1\n", "127.0.0.1\r", "127.0.0.1\t", "127.0.0.1\x0b"}) {
    EXPECT_FALSE(ResolveIPv4(text).has_value()) << text;
  }
  EXPECT_FALSE(ResolveIPv4(std::string_view("127.0.0.1\0x", 11)).has_value());
}

// Literals never reach the resolver: each resolves to itself in the families that allow it.
TEST(ResolveAddress, LiteralsInEachFamilyChoice) {
  struct Case {
    const char* text;
    FamilyChoice choice;
    bool resolves;
    IpFamily family;
    const char* resolvedText;
  };
  const Case cases[] = {
      {"127.0.0.1", FamilyChoice::Ipv4First, true, IpFamily::V4, "127.0.0.1"},
      {"127.0.0.1", FamilyChoice::Ipv4Only, true, IpFamily::V4, "127.0.0.1"},
      {"127.0.0.1", FamilyChoice::Ipv6Only, false, IpFamily::V4, ""},
      {"::1", FamilyChoice::Ipv4First, true, IpFamily::V6, "::1"},
      {"::1", FamilyChoice::Ipv6Only, true, IpFamily::V6, "::1"},
      {"::1", FamilyChoice::Ipv4Only, false, IpFamily::V6, ""},
      {"FD77:0001:0:0::02", FamilyChoice::Ipv4First, true, IpFamily::V6, "fd77:1::2"},
      {"fd77:1::2:", FamilyChoice::Ipv4First, false, IpFamily::V6, ""},
      {"1:2:3", FamilyChoice::Ipv4First, false, IpFamily::V6, ""},
  };
  for (const Case& c : cases) {
    const auto resolved = ResolveAddress(c.text, c.choice);
    ASSERT_EQ(resolved.has_value(), c.resolves) << c.text << " " << int(c.choice);
    if (!resolved) continue;
    EXPECT_EQ(resolved->family, c.family) << c.text;
    EXPECT_EQ(resolved->text, c.resolvedText) << c.text;
  }
  const auto loopback = ResolveAddress("::1", FamilyChoice::Ipv4First);
  ASSERT_TRUE(loopback);
  EXPECT_EQ(loopback->v6, (std::array<uint8_t, 16>{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}));
  EXPECT_EQ(loopback->scopeId, 0u);
}

TEST(CheckIpv6Literal, NamesAddressesAndZones) {
  EXPECT_EQ(CheckIpv6Literal("gw.lab"), LiteralCheck::NotIpv6);
  EXPECT_EQ(CheckIpv6Literal("10.0.0.1"), LiteralCheck::NotIpv6);
  EXPECT_EQ(CheckIpv6Literal("fd77::1"), LiteralCheck::Ipv6);
  EXPECT_EQ(CheckIpv6Literal("fe80::1%qvnosuch9"), LiteralCheck::UnknownZone);
  EXPECT_EQ(CheckIpv6Literal("fe80::1%999999"), LiteralCheck::UnknownZone);
  EXPECT_EQ(CheckIpv6Literal("fe80::1%"), LiteralCheck::Malformed);
  EXPECT_EQ(CheckIpv6Literal("fd77::1::2"), LiteralCheck::Malformed);
  // What CheckIpv6Literal refuses resolves to nothing, in every family that takes IPv6.
  for (const char* text : {"fe80::1%qvnosuch9", "fe80::1%999999", "fe80::1%0", "fe80::1%"}) {
    for (const FamilyChoice choice : {FamilyChoice::Ipv4First, FamilyChoice::Ipv6Only}) {
      EXPECT_FALSE(ResolveAddress(text, choice).has_value()) << text << int(choice);
    }
  }
}

// The rule of ResolveIPv4 holds in every family: a pasted IPv6 address with a line break is no
// address, nor a name to look up.
TEST(ResolveAddress, ATextWithAControlCharacterDoesNotResolve) {
  for (const char* text : {"::1\r\nlog=1", "::1\n", "fd77::1\t", "::1%lo\r", "127.0.0.1\r\n"}) {
    for (const FamilyChoice choice :
         {FamilyChoice::Ipv4First, FamilyChoice::Ipv4Only, FamilyChoice::Ipv6Only}) {
      EXPECT_FALSE(ResolveAddress(text, choice).has_value()) << text << int(choice);
    }
    EXPECT_NE(CheckIpv6Literal(text), LiteralCheck::Ipv6) << text;
  }
  EXPECT_FALSE(ResolveAddress(std::string_view("::1\0x", 5), FamilyChoice::Ipv6Only));
}

}  // namespace
}  // namespace qv
