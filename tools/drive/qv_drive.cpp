// qv_drive: drives a running quorvane.exe from outside for `make run` without a display.
// Usage: qv_drive.exe COMMAND... with the commands
//   wait            wait (up to 30 s) until the main window is visible
//   click ID        click the control with that ID (posted, so a message box cannot block)
//   sleep MS        wait
//   count ID        print the number of lines a log box shows
//   text ID         print a control's text (UTF-8)
//   close           close the main window and wait (up to 30 s) until it is gone
// Exit code 0 when every command succeeded.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/control_ids.h"

namespace {

HWND MainWindow() { return FindWindowW(qv::app::kMainWindowClass, nullptr); }

bool WaitUntil(bool (*done)(), int timeoutMs) {
  for (int waited = 0; waited < timeoutMs; waited += 50) {
    if (done()) return true;
    Sleep(50);
  }
  return done();
}

bool Run(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    const char* command = argv[i];
    const char* value = i + 1 < argc ? argv[i + 1] : "0";
    if (!strcmp(command, "wait")) {
      if (!WaitUntil([] { return MainWindow() && IsWindowVisible(MainWindow()); }, 30000)) {
        fprintf(stderr, "qv_drive: no main window\n");
        return false;
      }
    } else if (!strcmp(command, "click")) {
      HWND control = GetDlgItem(MainWindow(), atoi(value));
      if (!control || !PostMessageW(control, BM_CLICK, 0, 0)) return false;
      ++i;
    } else if (!strcmp(command, "sleep")) {
      Sleep(static_cast<DWORD>(atoi(value)));
      ++i;
    } else if (!strcmp(command, "count")) {
      HWND box = GetDlgItem(MainWindow(), atoi(value));
      printf("%ld\n", static_cast<long>(SendMessageW(box, LB_GETCOUNT, 0, 0)));
      ++i;
    } else if (!strcmp(command, "text")) {
      HWND control = GetDlgItem(MainWindow(), atoi(value));
      wchar_t wide[4096] = {};
      SendMessageW(control, WM_GETTEXT, 4096, reinterpret_cast<LPARAM>(wide));
      char utf8[16384] = {};
      WideCharToMultiByte(CP_UTF8, 0, wide, -1, utf8, sizeof(utf8), nullptr, nullptr);
      printf("%s\n", utf8);
      ++i;
    } else if (!strcmp(command, "close")) {
      PostMessageW(MainWindow(), WM_CLOSE, 0, 0);
      if (!WaitUntil([] { return MainWindow() == nullptr; }, 30000)) return false;
    } else {
      fprintf(stderr, "qv_drive: unknown command %s\n", command);
      return false;
    }
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) { return Run(argc, argv) ? 0 : 1; }
