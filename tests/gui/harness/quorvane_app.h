// One run of the real quorvane.exe from a ProgramDir, and what a user can do with its main
// window: read texts, type, click, choose, answer message boxes, close it.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "program_dir.h"

namespace qv::gui {

inline constexpr int kStartLimitMs = 30000;  // Wine may need a while for a first start
inline constexpr int kCloseLimitMs = 20000;  // a running session's stop waits for its probes

class QuorvaneApp {
 public:
  // Starts the program and waits for its visible main window.
  explicit QuorvaneApp(const ProgramDir& dir);
  // Closes the program if it still runs: by WM_CLOSE first, so that its probes end cleanly.
  ~QuorvaneApp();
  QuorvaneApp(const QuorvaneApp&) = delete;
  QuorvaneApp& operator=(const QuorvaneApp&) = delete;

  HWND main() const { return main_; }
  HANDLE process() const { return process_.hProcess; }
  DWORD processId() const { return process_.dwProcessId; }
  // The main window's control with this ID, at any depth (panels may hold their controls).
  HWND Control(int id) const;

  std::string Text(int id) const;
  void Type(int id, const std::string& text) const;
  // Focus to the control and away to another one, which runs its lost-focus rule.
  bool LeaveFocus(int id) const;
  bool Enabled(int id) const { return IsWindowEnabled(Control(id)) != FALSE; }
  bool Checked(int id) const;
  // A click as a user makes it: fails the test on a disabled control (BM_CLICK would still
  // run the handler under Wine). Returns when the handler has run.
  void Click(int id) const;
  // The same without waiting, for a handler that opens a modal message box.
  void ClickLater(int id) const;
  void Choose(int comboId, int index) const;

  // The program's visible message box, or nullptr after `limitMs`.
  HWND WaitForMessageBox(int limitMs = 5000) const;
  // Presses the box's button (IDOK, ...) and waits until the box is gone.
  bool Answer(HWND box, int button) const;

  // The lines of a log box (target 0: gateway, 1: outer), as the box shows them.
  std::vector<std::string> LogLines(int target) const;

  // Closes the main window with WM_CLOSE and returns the exit code, or STILL_ACTIVE.
  DWORD Close();
  bool running() const;
  // Top-level windows for failure messages.
  std::string Describe() const;

 private:
  PROCESS_INFORMATION process_{};
  HWND main_ = nullptr;
};

// Lines of a text split at CR LF (a text ending in CR LF gives no empty last line).
std::vector<std::string> SplitLines(const std::string& text);

}  // namespace qv::gui
