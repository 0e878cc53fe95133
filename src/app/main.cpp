// quorvane.exe: start-up, the message loop and the end of the process.
// clang-format off
#include <windows.h>  // before every other Windows header
#include <commctrl.h>
// clang-format on

#include "app/main_window.h"
#include "platform/fs.h"
#include "platform/icmp.h"

namespace {

// A crash ends the process quietly instead of opening a debugger dialog (under Wine the
// debugger would hang and keep the process alive).
LONG WINAPI EndQuietly(EXCEPTION_POINTERS*) { return EXCEPTION_EXECUTE_HANDLER; }

int RunMessageLoop(HWND main) {
  MSG msg;
  int result;
  while ((result = GetMessageW(&msg, nullptr, 0, 0)) > 0) {
    // Tab moves between the controls as in a dialog.
    if (IsWindow(main) && IsDialogMessageW(main, &msg)) continue;
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  return result < 0 ? 1 : static_cast<int>(msg.wParam);
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int show) {
  SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX);
  SetUnhandledExceptionFilter(EndQuietly);
  INITCOMMONCONTROLSEX controls{sizeof(controls), ICC_STANDARD_CLASSES | ICC_WIN95_CLASSES};
  InitCommonControlsEx(&controls);

  int code = 1;  // a main window that cannot be made ends the process as a failure
  {
    // The settings live beside the program; nothing is created until the first write.
    qv::app::MainWindow window(qv::JoinPath(qv::ProgramDirectory(), qv::kSettingsFileName));
    if (window.Create(instance, show)) code = RunMessageLoop(window.hwnd());
  }
  // A cancelled echo still pending at exit can stop the system's ICMP service.
  qv::WaitForAbandonedEchoes();
  return code;
}
