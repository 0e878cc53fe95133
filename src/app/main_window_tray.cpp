// Minimising to the notification icon during a session, restoring, closing.
#include "app/float_window.h"
#include "app/graph_window.h"
#include "app/help_window.h"
#include "app/main_window.h"
#include "app/record_list_window.h"
#include "app/win/pumped_wait.h"
#include "app/window_contract.h"

namespace qv::app {

void MainWindow::OnTrayEvent(LPARAM event) {
  switch (static_cast<UINT>(event)) {
    case WM_LBUTTONDBLCLK:
      RestoreFromTray();
      break;
    case WM_RBUTTONUP:
    case WM_CONTEXTMENU: {
      int chosen = TrayIcon::PopUpMenu(window_);
      if (chosen == kIdMenuOpen) RestoreFromTray();
      if (chosen == kIdMenuExit) OnClose();
      break;
    }
    default:
      break;  // a single left click does nothing
  }
}

void MainWindow::RestoreFromTray() {
  if (!window_) return;
  ShowWindow(window_, SW_RESTORE);
  ShowWindow(window_, SW_SHOW);
  SetForegroundWindow(window_);
  PumpPendingMessages();
  PumpedWait(200, 0);
  if (!window_) return;  // closed meanwhile
  ShowWindow(window_, SW_RESTORE);
  SetForegroundWindow(window_);
}

// While a session runs the minimised window leaves the task bar; the notification icon,
// which exists for every session, leads back to it.
void MainWindow::OnSizeChanged(WPARAM kind) {
  if (kind == SIZE_MINIMIZED && !Enabled(kIdBtnStart)) ShowWindow(window_, SW_HIDE);
}

// The close button and "[退出]": a running session is stopped first (stop lines, files).
void MainWindow::OnClose() {
  if (stopping_) {
    closeAfterStop_ = true;  // the stop under way destroys the window when it is done
    return;
  }
  if (session_->IsRunning()) {
    closeAfterStop_ = true;
    StopSession();
    return;  // StopSession destroyed the window
  }
  DestroyWindow(window_);
}

void MainWindow::OnDestroy() {
  if (session_->IsRunning() && !stopping_) StopSession();
  CloseFloatWindow();
  CloseGraphWindow();
  trace_.Close();
  CloseRecordList();
  KillTimer(window_, kIdTimerLogBoxes);
  queue_.Destroy();
  placements_.Close();
  tray_.Remove();
  PostQuitMessage(0);
}

void MainWindow::OnTimer(UINT_PTR id) {
  if (id == kIdTimerLogBoxes) {
    for (LogBox& box : logs_) box.Flush();
  } else if (id == kIdTimerSpeedtest) {
    speedRunner_.OnSpeedtestTimer(window_);
  }
}

}  // namespace qv::app
