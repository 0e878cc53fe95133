// Host text to IPv4 address, without any lookup leaving the machine: a dotted address
// resolves to itself, and an empty name is never looked up.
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

}  // namespace
}  // namespace qv
