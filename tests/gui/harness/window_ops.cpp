/*
 * Reads and drives the controls of another process's windows through window messages. Ask wraps
 * SendMessageTimeoutA so that a hung program answers -1 instead of blocking the harness, and the
 * text, combo and button helpers are built on it. Texts cross as ANSI code-page bytes. Widen and
 * Narrow convert them to and from UTF-16 where a wide message is used. Two EnumWindows callbacks
 * fill a query struct passed through LPARAM: one stops at the first matching window, the other
 * collects every visible match.
 */
#include "window_ops.h"

#include "poll.h"

namespace qv::gui {
namespace {

// Carried to the callback through EnumWindows' LPARAM; found stays nullptr when no window matches.
struct ClassQuery {
  DWORD processId;
  const wchar_t* className;
  HWND found;
};

BOOL CALLBACK FindWindowOfClass(HWND window, LPARAM context) {
  auto& query = *reinterpret_cast<ClassQuery*>(context);
  DWORD processId = 0;
  GetWindowThreadProcessId(window, &processId);
  wchar_t className[64] = L"";
  GetClassNameW(window, className, 64);
  // Returning TRUE keeps the enumeration going, and FALSE stops it, so the first matching window
  // in EnumWindows' order is the one found.
  if (processId != query.processId || lstrcmpW(className, query.className) != 0) return TRUE;
  query.found = window;
  return FALSE;
}

}  // namespace

HWND TopWindowOfClass(DWORD processId, const wchar_t* className) {
  ClassQuery query{processId, className, nullptr};
  EnumWindows(FindWindowOfClass, reinterpret_cast<LPARAM>(&query));
  return query.found;
}

std::wstring Widen(const std::string& text) {
  // The first call, with no buffer, gives the count of UTF-16 units. The length is passed
  // explicitly, so the result holds no terminating null. An empty input gives a count of 0 and an
  // empty result.
  const int count =
      MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring wide(static_cast<size_t>(count), L'\0');
  MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), wide.data(), count);
  return wide;
}

std::string Narrow(const std::wstring& wide) {
  const int count = WideCharToMultiByte(CP_ACP, 0, wide.data(), static_cast<int>(wide.size()),
                                        nullptr, 0, nullptr, nullptr);
  std::string text(static_cast<size_t>(count), '\0');
  WideCharToMultiByte(CP_ACP, 0, wide.data(), static_cast<int>(wide.size()), text.data(), count,
                      nullptr, nullptr);
  return text;
}

LRESULT Ask(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  DWORD_PTR result = 0;
  // A failed or timed-out send and a real answer of -1 (such as CB_ERR) read the same to callers.
  if (!SendMessageTimeoutA(window, message, wParam, lParam, SMTO_NORMAL, kAnswerLimitMs, &result))
    return -1;
  return static_cast<LRESULT>(result);
}

std::string TextOf(HWND window) {
  const LRESULT length = Ask(window, WM_GETTEXTLENGTH);
  // Covers both an empty text and the -1 of an unanswered Ask.
  if (length <= 0) return {};
  // The length may be counted in characters of another code page: leave room for every one
  // to take two bytes.
  std::string text(static_cast<size_t>(length) * 2 + 1, '\0');
  // WM_GETTEXT copies at most size-1 bytes plus a null and answers the bytes copied without the
  // null, which trims the buffer. For example, a length of 3 gives a 7-byte buffer.
  const LRESULT copied =
      Ask(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()));
  text.resize(copied > 0 ? static_cast<size_t>(copied) : 0);
  return text;
}

HWND ComboEdit(HWND combo) { return FindWindowExA(combo, nullptr, "Edit", nullptr); }

void ClearText(HWND box) {
  // An editable combo's text lives in its Edit child. A box with no such child is used as it is.
  if (HWND edit = ComboEdit(box)) box = edit;
  Ask(box, EM_SETSEL, 0, -1);
  Ask(box, WM_CLEAR);
}

void TypeText(HWND box, const std::string& text) {
  if (HWND edit = ComboEdit(box)) box = edit;
  Ask(box, EM_SETSEL, 0, -1);  // the first character replaces the whole text
  if (text.empty()) {
    Ask(box, WM_CLEAR);
    return;
  }
  // Sent as wide WM_CHAR, one UTF-16 unit at a time. An lParam of 1 is a repeat count of one, and
  // each character's answer is ignored.
  for (wchar_t c : Widen(text)) {
    DWORD_PTR ignored;
    SendMessageTimeoutW(box, WM_CHAR, c, 1, SMTO_NORMAL, kAnswerLimitMs, &ignored);
  }
}

bool FocusThenLeave(HWND to, HWND next) {
  const DWORD programThread = GetWindowThreadProcessId(to, nullptr);
  const DWORD ownThread = GetCurrentThreadId();
  // Attaching the input queues lets SetFocus and GetFocus act on the program's thread. The detach
  // runs even when a wait failed.
  if (!AttachThreadInput(ownThread, programThread, TRUE)) return false;
  SetFocus(to);
  const bool focused = WaitFor([&] { return GetFocus() == to; });
  SetFocus(next);
  const bool left = WaitFor([&] { return GetFocus() == next; });
  AttachThreadInput(ownThread, programThread, FALSE);
  return focused && left;
}

int ComboCount(HWND combo) { return static_cast<int>(Ask(combo, CB_GETCOUNT)); }

// The item texts go through the wide messages: Wine passes CB_GETLBTEXT of an ANSI caller
// to a Unicode combo of another process without converting it.
std::string ComboItem(HWND combo, int index) {
  DWORD_PTR length = 0;
  if (!SendMessageTimeoutW(combo, CB_GETLBTEXTLEN, index, 0, SMTO_NORMAL, kAnswerLimitMs,
                           &length) ||
      static_cast<LRESULT>(length) <= 0)
    return {};
  // The extra unit holds the null that CB_GETLBTEXT writes after the text.
  std::wstring wide(length + 1, L'\0');
  DWORD_PTR copied = 0;
  SendMessageTimeoutW(combo, CB_GETLBTEXT, index, reinterpret_cast<LPARAM>(wide.data()),
                      SMTO_NORMAL, kAnswerLimitMs, &copied);
  // A failed send or CB_ERR leaves copied at zero or below and gives an empty string.
  wide.resize(static_cast<LRESULT>(copied) > 0 ? copied : 0);
  return Narrow(wide);
}

int AddComboItem(HWND combo, const std::string& text) {
  const std::wstring wide = Widen(text);
  DWORD_PTR index = 0;
  if (!SendMessageTimeoutW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(wide.c_str()),
                           SMTO_NORMAL, kAnswerLimitMs, &index))
    return -1;
  return static_cast<int>(index);
}

int ComboSelection(HWND combo) { return static_cast<int>(Ask(combo, CB_GETCURSEL)); }

void ChooseComboItem(HWND combo, int index) {
  // CB_SETCURSEL sends no notification, so the CBN_SELCHANGE a user's choice would send is posted
  // to the parent. Posting returns before the parent handles it.
  Ask(combo, CB_SETCURSEL, index);
  const int id = GetDlgCtrlID(combo);
  PostMessageA(GetParent(combo), WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE),
               reinterpret_cast<LPARAM>(combo));
}

bool IsChecked(HWND button) { return Ask(button, BM_GETCHECK) == BST_CHECKED; }

namespace {

struct WindowQuery {
  DWORD processId;
  const char* className;
  std::vector<HWND> found;
};

BOOL CALLBACK CollectWindow(HWND window, LPARAM context) {
  auto& query = *reinterpret_cast<WindowQuery*>(context);
  DWORD processId = 0;
  GetWindowThreadProcessId(window, &processId);
  char className[64] = "";
  GetClassNameA(window, className, sizeof className);
  // A null className takes every visible window of the process. The class comparison ignores case.
  if (processId == query.processId && IsWindowVisible(window) &&
      (!query.className || lstrcmpiA(className, query.className) == 0))
    query.found.push_back(window);
  return TRUE;
}

}  // namespace

std::vector<HWND> TopLevelWindows(DWORD processId, const char* className) {
  WindowQuery query{processId, className, {}};
  EnumWindows(CollectWindow, reinterpret_cast<LPARAM>(&query));
  return query.found;
}

std::string DescribeWindows(DWORD processId) {
  std::string out;
  for (HWND window : TopLevelWindows(processId, nullptr)) {
    char className[64] = "";
    GetClassNameA(window, className, sizeof className);
    // TextOf asks each window in turn, so a hung window can cost up to the time limit per line.
    out += std::string(className) + " \"" + TextOf(window) + "\"\n";
  }
  return out;
}

}  // namespace qv::gui
