/*
 * Rewrites control characters in text bound for the terminal as visible markers; GBK text takes a
 * round trip through UTF-8.
 */
#include "cli/visible_text.h"

#include <cstdio>

#include "platform/text_encoding.h"

namespace qv::cli {

std::string VisibleUtf8(std::string_view utf8, bool keepLineFeeds) {
  std::string out;
  out.reserve(utf8.size());
  for (size_t i = 0; i < utf8.size(); ++i) {
    const auto byte = static_cast<unsigned char>(utf8[i]);
    const auto next = i + 1 < utf8.size() ? static_cast<unsigned char>(utf8[i + 1]) : 0;
    if ((byte < 0x20 && !(keepLineFeeds && byte == '\n')) || byte == 0x7F) {
      out += '^';
      // Flipping bit 0x40 gives the caret form: 0x00 becomes ^@ and 0x7F becomes ^?.
      out += static_cast<char>(byte ^ 0x40);
    } else if (byte == 0xC2 && next >= 0x80 && next <= 0x9F) {
      char code[16];
      std::snprintf(code, sizeof code, "<U+%04X>", next);
      out += code;
      ++i;
    } else {
      out += static_cast<char>(byte);
    }
  }
  return out;
}

// With the default flag, a line feed counts as a control here.
bool HoldsControls(std::string_view utf8) { return VisibleUtf8(utf8) != utf8; }

// Through UTF-8, where both kinds of control can be seen; GB18030 can encode C1 controls.
std::string VisibleGbk(std::string_view gbk) {
  const std::string utf8 = GbkToUtf8(gbk);
  const std::string visible = VisibleUtf8(utf8);
  // Unchanged text returns the original GBK bytes without converting back.
  return visible == utf8 ? std::string(gbk) : Utf8ToGbk(visible);
}

}  // namespace qv::cli
