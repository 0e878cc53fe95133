// GBK texts in and out of windows, through the wide APIs so that Chinese reads correctly
// whatever the system's code page is; and the program's message boxes and list operations.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

namespace qv::app {

// GBK to UTF-16; a byte that is not GBK becomes U+FFFD rather than failing the whole text.
std::wstring Wide(std::string_view gbk);
std::string Gbk(std::wstring_view wide);

void SetControlText(HWND window, std::string_view gbk);
std::string ControlText(HWND window);

// A standard message box without owner. `flags` are the platform's MB_ bits; task-modal is
// added unless system-modal is asked for; no title gives "信息：". Returns OK 0, Cancel 1,
// Abort 2, Retry 3, Ignore 4, Yes 5, No 6.
int ShowMessage(std::string_view text, UINT flags = 0, std::string_view title = {});
// ShowMessage with the top-most flag and the title "温馨提示：".
int NoticeBox(std::string_view text, UINT flags = 0);

// The end of an edit box: caret to the end, scrolled into view, text inserted there.
void AppendToEditBox(HWND edit, std::string_view text);
void ListAddItem(HWND list, std::string_view text);
void ListClear(HWND list);

}  // namespace qv::app
