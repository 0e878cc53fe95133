// GBK <-> UTF-16 for the Windows edition's edges: the ...W file calls, windows, clipboard.
// Only the Windows platform implements it.
#pragma once

#include <string>
#include <string_view>

namespace qv {

// Code page 936 whatever the system's own code page is, so Chinese names and texts come out
// right on any Windows. A byte sequence that is not GBK gives false and leaves `wide` alone.
bool GbkToWideExact(std::string_view gbk, std::wstring& wide);

// Characters that GBK lacks become "?".
std::string WideToGbk(std::wstring_view wide);

}  // namespace qv
