/*
 * Tests splitting a label at its first "]": the text in front of it, less a leading "[", is the
 * returned name, and everything behind it goes to the address output.
 */
#include "util/bracket_label.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

TEST(BracketLabel, SplitsNameAndAddress) {
  struct Case {
    const char* label;
    const char* name;
    const char* address;
  };
  const Case cases[] = {
      {"[Ethernet]192.168.1.1", "Ethernet", "192.168.1.1"},
      {"[a]b]c", "a", "b]c"},
      {"192.168.1.1", "", "192.168.1.1"},  // no "]": the whole label is the address
      {"[]", "", ""},
      {"x]y[z", "x", "y[z"},
      {"[本地连接]10.0.0.1", "本地连接", "10.0.0.1"},
      {"", "", ""},
  };
  for (const Case& c : cases) {
    // Starting each address at "stale" shows that the output is overwritten in every case,
    // including the cases that leave it empty.
    std::string address = "stale";
    EXPECT_EQ(SplitBracketLabel(c.label, address), c.name) << c.label;
    EXPECT_EQ(address, c.address) << c.label;
  }
}

TEST(BracketLabel, LabelMayBeTheAddressOutput) {
  std::string text = "[eth0]10.1.2.3";
  EXPECT_EQ(SplitBracketLabel(text, text), "eth0");
  EXPECT_EQ(text, "10.1.2.3");
}

}  // namespace
}  // namespace qv
