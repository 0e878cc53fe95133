/*
 * Converts between GBK and UTF-16 with the Windows code-page calls: one call measures the output,
 * and a second converts into a buffer of exactly that size.
 */
#include "platform/wide_text.h"

#include <windows.h>

#include <utility>

namespace qv {
namespace {
constexpr UINT kGbkCodePage = 936;
}  // namespace

bool GbkToWideExact(std::string_view gbk, std::wstring& wide) {
  if (gbk.empty()) {
    wide.clear();
    return true;
  }
  int length = static_cast<int>(gbk.size());
  // MB_ERR_INVALID_CHARS makes this measuring call return 0 on any invalid sequence, so bad input
  // fails here instead of being replaced.
  int count =
      MultiByteToWideChar(kGbkCodePage, MB_ERR_INVALID_CHARS, gbk.data(), length, nullptr, 0);
  if (count <= 0) return false;
  std::wstring out(static_cast<size_t>(count), L'\0');
  MultiByteToWideChar(kGbkCodePage, MB_ERR_INVALID_CHARS, gbk.data(), length, out.data(), count);
  wide = std::move(out);
  return true;
}

std::string WideToGbk(std::wstring_view wide) {
  if (wide.empty()) return {};
  int length = static_cast<int>(wide.size());
  int count =
      WideCharToMultiByte(kGbkCodePage, 0, wide.data(), length, nullptr, 0, nullptr, nullptr);
  if (count <= 0) return {};
  std::string out(static_cast<size_t>(count), '\0');
  WideCharToMultiByte(kGbkCodePage, 0, wide.data(), length, out.data(), count, nullptr, nullptr);
  return out;
}

}  // namespace qv
