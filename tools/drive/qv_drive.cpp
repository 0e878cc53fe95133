// qv_drive: drives a running quorvane.exe from outside for `make run` without a display.
// Usage: qv_drive.exe COMMAND... with the commands
//   wait            wait (up to 30 s) until the main window is visible
//   click ID        click the control with that ID (posted, so a message box cannot block)
//   sleep MS        wait
//   count ID        print the number of lines a log box shows
//   text ID         print a control's text (UTF-8)
//   minimise        minimise the main window
//   tray EVENT      report a mouse message (e.g. 515 = WM_LBUTTONDBLCLK) from the tray icon
//   state           print "visible" or "hidden", and "enabled"/"disabled" of a few controls
//   close           close the main window and wait (up to 30 s) until it is gone
// Exit code 0 when every command succeeded.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "app/window_contract.h"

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
    } else if (!strcmp(command, "minimise")) {
      PostMessageW(MainWindow(), WM_SYSCOMMAND, SC_MINIMIZE, 0);
    } else if (!strcmp(command, "tray")) {
      PostMessageW(MainWindow(), qv::app::kTrayCallbackMessage, qv::app::kTrayIconId,
                   static_cast<LPARAM>(atoi(value)));
      ++i;
    } else if (!strcmp(command, "state")) {
      HWND main = MainWindow();
      printf("%s%s", IsWindowVisible(main) ? "visible" : "hidden", IsIconic(main) ? " iconic" : "");
      for (int id : {qv::app::kIdBtnStart, qv::app::kIdBtnStop, qv::app::kIdCheckLog,
                     qv::app::kIdEditGatewaySize}) {
        printf(" %d:%s", id, IsWindowEnabled(GetDlgItem(main, id)) ? "on" : "off");
      }
      printf("\n");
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
