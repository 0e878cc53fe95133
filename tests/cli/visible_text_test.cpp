/*
 * Checks that control characters come out in visible forms while printable text, multibyte
 * characters included, passes through unchanged.
 */
#include "cli/visible_text.h"

#include <gtest/gtest.h>

namespace qv::cli {
namespace {

// C0 controls and DEL become caret forms, the C1 control U+009B becomes <U+009B>, and a no-break
// space stays as it is.
TEST(VisibleUtf8, ShowsControlCharactersAndKeepsTheRest) {
  const std::pair<std::string, std::string> cases[] = {
      {"www.example.com", "www.example.com"},
      {"\x1b]0;title\x07", "^[]0;title^G"},
      {std::string("a\0b", 3), "a^@b"},
      {"tab\there\r\n", "tab^Ihere^M^J"},
      {"del\x7f", "del^?"},
      {"csi\xC2\x9B"
       "2J",
       "csi<U+009B>2J"},
      {"\xE5\xA4\x96\xE7\xBD\x91 \xC2\xA0", "\xE5\xA4\x96\xE7\xBD\x91 \xC2\xA0"},  // 外网, NBSP
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(VisibleUtf8(in), out) << in;
  // With true, a newline is kept as it is while other controls are still shown.
  EXPECT_EQ(VisibleUtf8("a\nb\x1b", true), "a\nb^[");
}

TEST(VisibleGbk, StaysGbk) {
  EXPECT_EQ(VisibleGbk("外网\x1b[31m"), "外网^[[31m");
  EXPECT_EQ(VisibleGbk("外网"), "外网");
}

}  // namespace
}  // namespace qv::cli
