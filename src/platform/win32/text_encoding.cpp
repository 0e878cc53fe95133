/*
 * Converts text between GBK and UTF-8 by way of UTF-16: each direction first widens its input with
 * MultiByteToWideChar, then narrows the result with WideCharToMultiByte, and the exact variant
 * uses the strict GBK decoder from wide_text.h.
 */
#include "platform/text_encoding.h"

#include <windows.h>

#include "platform/wide_text.h"

namespace qv {
namespace {

std::string WideToUtf8(std::wstring_view wide) {
  if (wide.empty()) return {};
  // The first call, with no output buffer, only measures the UTF-8 length; a zero or negative
  // result leaves an empty string.
  const int length =
      WideCharToMultiByte(CP_UTF8, 0, wide.data(), int(wide.size()), nullptr, 0, nullptr, nullptr);
  std::string utf8(size_t(length > 0 ? length : 0), '\0');
  if (length > 0) {
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), int(wide.size()), utf8.data(), length, nullptr,
                        nullptr);
  }
  return utf8;
}

// Invalid sequences become U+FFFD (the system's rule), which then shows as "?".
std::wstring WideOf(UINT codePage, DWORD flags, std::string_view text) {
  if (text.empty()) return {};
  const int length =
      MultiByteToWideChar(codePage, flags, text.data(), int(text.size()), nullptr, 0);
  std::wstring wide(size_t(length > 0 ? length : 0), L'\0');
  if (length > 0) {
    MultiByteToWideChar(codePage, flags, text.data(), int(text.size()), wide.data(), length);
  }
  return wide;
}

}  // namespace

std::string GbkToUtf8(std::string_view gbk) { return WideToUtf8(WideOf(936, 0, gbk)); }

std::string Utf8ToGbk(std::string_view utf8) { return WideToGbk(WideOf(CP_UTF8, 0, utf8)); }

// Returns false and leaves utf8 untouched when any GBK sequence is invalid.
bool GbkToUtf8Exact(std::string_view gbk, std::string& utf8) {
  std::wstring wide;
  if (!GbkToWideExact(gbk, wide)) return false;
  utf8 = WideToUtf8(wide);
  return true;
}

}  // namespace qv
