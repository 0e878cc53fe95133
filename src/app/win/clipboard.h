// Putting a text on the clipboard.
#pragma once

#include <windows.h>

#include <string_view>

namespace qv::app {

// Replaces the clipboard's content with `gbk`, as Unicode text and as ANSI text (GBK bytes).
// False when the clipboard stayed busy (another program holds it) or memory ran out.
bool PutTextOnClipboard(HWND owner, std::string_view gbk);

}  // namespace qv::app
