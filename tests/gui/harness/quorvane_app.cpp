/*
 * Starts the copied program as a child process, waits for its visible main window and drives it
 * from outside. Controls are found by ID among the main window's descendants, then clicked, typed
 * into or read; message boxes are found among the process's top-level dialogs. Close posts
 * WM_CLOSE and reports the exit code, while the destructor also ends the process forcibly if it
 * outlives the wait.
 */
#include "quorvane_app.h"

#include <gtest/gtest.h>

#include "app/window_contract.h"
#include "poll.h"
#include "window_ops.h"

namespace qv::gui {
namespace {

// Carries the wanted ID into the enumeration callback and the match back out.
struct ControlQuery {
  int id;
  HWND found;
};

BOOL CALLBACK FindControl(HWND window, LPARAM context) {
  auto& query = *reinterpret_cast<ControlQuery*>(context);
  // Returning FALSE stops the enumeration at the first descendant with that ID.
  if (GetDlgCtrlID(window) != query.id) return TRUE;
  query.found = window;
  return FALSE;
}

}  // namespace

QuorvaneApp::QuorvaneApp(const ProgramDir& dir) {
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  std::string commandLine = dir.exePath();
  // Quoted, so a temp path with spaces stays one argument.
  commandLine.insert(commandLine.begin(), '"');
  commandLine.push_back('"');
  // The working directory is another one on purpose: the program keeps its files beside
  // its executable, wherever it was started from.
  char temp[MAX_PATH] = "";
  GetTempPathA(MAX_PATH, temp);
  if (!CreateProcessA(dir.exePath().c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0,
                      nullptr, temp, &startup, &process_)) {
    ADD_FAILURE() << "cannot start " << dir.exePath() << ": error " << GetLastError();
    return;
  }
  // Waits until the program accepts input, at most kStartLimitMs, before looking for its window.
  WaitForInputIdle(process_.hProcess, kStartLimitMs);
  // The window class may already exist while the creation handler still runs; the window
  // turns visible only after it.
  main_ = WaitFor(
      [&]() -> HWND {
        HWND window = TopWindowOfClass(process_.dwProcessId, app::kMainWindowClass);
        return window && IsWindowVisible(window) ? window : nullptr;
      },
      kStartLimitMs);
  if (!main_) ADD_FAILURE() << "no visible main window; windows:\n" << Describe();
}

QuorvaneApp::~QuorvaneApp() {
  if (!process_.hProcess) return;
  if (running()) {
    if (main_) PostMessageA(main_, WM_CLOSE, 0, 0);
    if (WaitForSingleObject(process_.hProcess, kCloseLimitMs) != WAIT_OBJECT_0)
      TerminateProcess(process_.hProcess, 99);
  }
  CloseHandle(process_.hThread);
  CloseHandle(process_.hProcess);
}

HWND QuorvaneApp::Control(int id) const {
  ControlQuery query{id, nullptr};
  // Without a main window every lookup gives null.
  if (main_) EnumChildWindows(main_, FindControl, reinterpret_cast<LPARAM>(&query));
  return query.found;
}

std::string QuorvaneApp::Text(int id) const { return TextOf(Control(id)); }

void QuorvaneApp::Type(int id, const std::string& text) const { TypeText(Control(id), text); }

bool QuorvaneApp::LeaveFocus(int id) const {
  // The readme button is always enabled and has no lost-focus rule of its own.
  return FocusThenLeave(Control(id), Control(app::kIdBtnReadme));
}

bool QuorvaneApp::Checked(int id) const { return IsChecked(Control(id)); }

void QuorvaneApp::Click(int id) const {
  HWND control = Control(id);
  if (!IsWindowEnabled(control)) {
    ADD_FAILURE() << "control " << id << " is disabled: a user cannot click it";
    return;
  }
  Ask(control, BM_CLICK);
}

void QuorvaneApp::ClickLater(int id) const {
  HWND control = Control(id);
  if (!IsWindowEnabled(control)) {
    ADD_FAILURE() << "control " << id << " is disabled: a user cannot click it";
    return;
  }
  // Posted, so this returns before the control handles the click, unlike Click.
  PostMessageA(control, BM_CLICK, 0, 0);
}

void QuorvaneApp::Choose(int comboId, int index) const { ChooseComboItem(Control(comboId), index); }

HWND QuorvaneApp::WaitForMessageBox(int limitMs) const {
  return WaitFor(
      [&]() -> HWND {
        // "#32770" is the system dialog class message boxes use; the first such window is taken.
        auto boxes = TopLevelWindows(process_.dwProcessId, "#32770");
        return boxes.empty() ? nullptr : boxes.front();
      },
      limitMs);
}

bool QuorvaneApp::Answer(HWND box, int button) const {
  PostMessageA(GetDlgItem(box, button), BM_CLICK, 0, 0);
  // True once the box is destroyed; false if it still exists when the wait ends.
  return WaitFor([&] { return !IsWindow(box); });
}

std::vector<std::string> QuorvaneApp::LogLines(int target) const {
  return SplitLines(TextOf(Control(app::PanelId(target, app::kOffLog))));
}

DWORD QuorvaneApp::Close() {
  PostMessageA(main_, WM_CLOSE, 0, 0);
  DWORD code = STILL_ACTIVE;
  // Stays STILL_ACTIVE if the program has not ended in time; Close does not kill it.
  if (WaitForSingleObject(process_.hProcess, kCloseLimitMs) == WAIT_OBJECT_0)
    GetExitCodeProcess(process_.hProcess, &code);
  return code;
}

bool QuorvaneApp::running() const {
  // A zero wait that times out means the process has not ended.
  return process_.hProcess && WaitForSingleObject(process_.hProcess, 0) == WAIT_TIMEOUT;
}

std::string QuorvaneApp::Describe() const { return DescribeWindows(process_.dwProcessId); }

std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t begin = 0;
  // Splits on CR LF only: "a\r\nb\r\n" gives {"a", "b"}, with no empty last line; an empty text
  // gives none.
  while (begin < text.size()) {
    const size_t end = text.find("\r\n", begin);
    if (end == std::string::npos) {
      lines.push_back(text.substr(begin));
      break;
    }
    lines.push_back(text.substr(begin, end - begin));
    begin = end + 2;
  }
  return lines;
}

}  // namespace qv::gui
