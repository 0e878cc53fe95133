// Reading and driving the controls of another process's windows. Every call that needs the
// other process to answer has a time limit, so that a hung program fails a test instead of
// hanging the harness. Texts are byte strings in the ANSI code page (GBK under the test
// locale), as the program's own texts are.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace qv::gui {

inline constexpr UINT kAnswerLimitMs = 15000;  // generous: the machine may be loaded

// The top-level window of this class that the process owns, visible or not, or nullptr
// (TopLevelWindows below lists the visible ones).
HWND TopWindowOfClass(DWORD processId, const wchar_t* className);

// The text a window or control shows, asked from the control itself: WM_GETTEXT, never
// GetWindowText, which does not ask a control of another process.
std::string TextOf(HWND window);

// GBK <-> UTF-16 in the ANSI code page.
std::wstring Widen(const std::string& text);
std::string Narrow(const std::wstring& wide);

// Sends a message that returns a number, with the time limit; -1 when it got no answer.
LRESULT Ask(HWND window, UINT message, WPARAM wParam = 0, LPARAM lParam = 0);

// Types `text` (GBK) into an edit box or into the edit part of a combo box, as a keyboard
// would: one WM_CHAR per character, replacing what the box held.
void TypeText(HWND box, const std::string& text);
// Empties an edit box the way "select all, delete" does.
void ClearText(HWND box);
// The edit child of an editable combo box.
HWND ComboEdit(HWND combo);

// Moves the keyboard focus of the program's input thread to `to` and then to `next`, so that
// `to` runs its lost-focus rule; returns false when the focus could not be moved.
bool FocusThenLeave(HWND to, HWND next);

// Combo box items and selection.
int ComboCount(HWND combo);
std::string ComboItem(HWND combo, int index);
int ComboSelection(HWND combo);
// Adds an item to the list; its index or -1.
int AddComboItem(HWND combo, const std::string& text);
// Chooses item `index` as a user would, with the notification the parent gets.
void ChooseComboItem(HWND combo, int index);

bool IsChecked(HWND button);

// The program's visible top-level windows of class `className` (for example "#32770", a
// message box).
std::vector<HWND> TopLevelWindows(DWORD processId, const char* className);
// One line per top-level window of the process, for failure messages.
std::string DescribeWindows(DWORD processId);

}  // namespace qv::gui
