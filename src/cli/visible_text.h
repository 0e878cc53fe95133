// Text from outside (ini.ini, a host name, an argument) on its way to the terminal: control
// characters shown as "^[" or "<U+009B>" instead of being obeyed by the terminal.
#pragma once

#include <string>
#include <string_view>

namespace qv::cli {

// UTF-8 in, UTF-8 out. C0 controls and DEL become ^@ .. ^_ and ^?; C1 controls (U+0080 to
// U+009F) become <U+00XX>. A line feed is kept when `keepLineFeeds`.
std::string VisibleUtf8(std::string_view utf8, bool keepLineFeeds = false);

// True when VisibleUtf8 would change the text: it holds a C0 control, DEL or a C1 control.
bool HoldsControls(std::string_view utf8);

// The same for GBK text, which stays GBK.
std::string VisibleGbk(std::string_view gbk);

}  // namespace qv::cli
