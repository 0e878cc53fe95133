/*
 * Converts GBK text to UTF-16 and back, and wraps window text, message boxes, edit boxes and list
 * boxes so that callers pass GBK strings throughout.
 */
#include "app/win/win_text.h"

#include <vector>

#include "platform/wide_text.h"

namespace qv::app {
namespace {
constexpr UINT kGbkCodePage = 936;
}  // namespace

std::wstring Wide(std::string_view gbk) {
  if (gbk.empty()) return {};
  int length = static_cast<int>(gbk.size());
  // The first call only measures the UTF-16 length; the second fills a buffer of exactly that
  // size. A failed conversion gives an empty string.
  int count = MultiByteToWideChar(kGbkCodePage, 0, gbk.data(), length, nullptr, 0);
  if (count <= 0) return {};
  std::wstring out(static_cast<size_t>(count), L'\0');
  MultiByteToWideChar(kGbkCodePage, 0, gbk.data(), length, out.data(), count);
  return out;
}

std::string Gbk(std::wstring_view wide) { return WideToGbk(wide); }

void SetControlText(HWND window, std::string_view gbk) {
  SetWindowTextW(window, Wide(gbk).c_str());
}

std::string ControlText(HWND window) {
  int length = GetWindowTextLengthW(window);
  if (length <= 0) return {};
  // One extra slot holds the terminator that GetWindowTextW writes; the result is then cut to the
  // count actually copied, which is shorter if the text changed in between.
  std::wstring text(static_cast<size_t>(length) + 1, L'\0');
  int got = GetWindowTextW(window, text.data(), length + 1);
  text.resize(got > 0 ? static_cast<size_t>(got) : 0);
  return Gbk(text);
}

int ShowMessage(std::string_view text, UINT flags, std::string_view title) {
  // Task-modal disables the thread's top-level windows while this box, which has no owner, is
  // open.
  if ((flags & MB_SYSTEMMODAL) == 0) flags |= MB_TASKMODAL;
  std::wstring caption = Wide(title.empty() ? std::string_view("信息：") : title);
  int pressed = MessageBoxW(nullptr, Wide(text).c_str(), caption.c_str(), flags);
  switch (pressed) {
    case IDOK:
      return 0;
    case IDCANCEL:
      return 1;
    case IDABORT:
      return 2;
    case IDRETRY:
      return 3;
    case IDIGNORE:
      return 4;
    case IDYES:
      return 5;
    case IDNO:
      return 6;
    // Any other result, including a failed MessageBoxW returning 0, counts as Cancel.
    default:
      return 1;
  }
}

int NoticeBox(std::string_view text, UINT flags) {
  return ShowMessage(text, flags | MB_TOPMOST, "温馨提示：");
}

void AppendToEditBox(HWND edit, std::string_view text) {
  int end = GetWindowTextLengthW(edit);
  SendMessageW(edit, EM_SETSEL, end, end);
  SendMessageW(edit, EM_SCROLLCARET, 0, 0);
  SendMessageW(edit, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(Wide(text).c_str()));
}

void ListAddItem(HWND list, std::string_view text) {
  SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(Wide(text).c_str()));
}

void ListClear(HWND list) { SendMessageW(list, LB_RESETCONTENT, 0, 0); }

}  // namespace qv::app
