// GBK <-> UTF-8 at the edges of the program: Linux file names, the terminal, arguments,
// and the output of other programs.
#pragma once

#include <string>
#include <string_view>

namespace qv {

// Bytes that do not convert become "?", so a text is always shown.
std::string GbkToUtf8(std::string_view gbk);
std::string Utf8ToGbk(std::string_view utf8);

// For names that must be exact (file paths): false, with `utf8` untouched, when any byte
// does not convert.
bool GbkToUtf8Exact(std::string_view gbk, std::string& utf8);

}  // namespace qv
