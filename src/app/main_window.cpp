/*
 * Holds the main window's construction, destruction, class registration and message dispatch.
 * Create registers the class, reads the screen DPI and makes a window centred in the work area.
 * Handle offers each message first to both log boxes, then switches on it, and only unhandled
 * messages reach DefWindowProcW. The destructor ends a still-running session in the order of a
 * normal stop before it tears down the mailboxes, the session and the fonts.
 */
#include "app/main_window.h"

#include <windowsx.h>

#include "app/graph_window.h"
#include "app/report_menu.h"
#include "app/resource_ids.h"
#include "app/win/owned_window_proc.h"
#include "app/win/win_text.h"
#include "app/win/window_class.h"
#include "app/window_contract.h"
#include "core/target_check.h"

namespace qv::app {

MainWindow::MainWindow(std::string settingsPath)
    : settingsPath_(std::move(settingsPath)),
      store_(settingsPath_),
      trace_(SystemTraceWindowServices()),
      session_(std::make_unique<Session>(*this)) {}

MainWindow::~MainWindow() {
  // A session still running here (the window failed to close normally) ends before the view
  // it reports to goes away.
  if (session_ && session_->IsRunning()) {
    // This order keeps the route watch alive until every worker has ended, and FinishStop runs
    // only after both.
    session_->RequestStop();
    session_->WaitForWorkers();
    if (routeWatch_) routeWatch_->Stop();
    session_->FinishStop();
  }
  routeWatch_.reset();
  placements_.Close();
  queue_.Destroy();
  session_.reset();
  if (font_) DeleteObject(font_);
  if (bigFont_) DeleteObject(bigFont_);
}

bool MainWindow::Create(HINSTANCE instance, int show) {
  iconLarge_ = static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(QV_IDI_PROGRAM), IMAGE_ICON,
                                             GetSystemMetrics(SM_CXICON),
                                             GetSystemMetrics(SM_CYICON), LR_DEFAULTCOLOR));
  iconSmall_ = static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(QV_IDI_PROGRAM), IMAGE_ICON,
                                             GetSystemMetrics(SM_CXSMICON),
                                             GetSystemMetrics(SM_CYSMICON), LR_DEFAULTCOLOR));
  const WindowClass windowClass{.name = kMainWindowClass,
                                .proc = OwnedWindowProc<MainWindow>,
                                .icon = iconLarge_,
                                .smallIcon = iconSmall_};
  if (!RegisterWindowClass(windowClass)) return false;

  HDC screen = GetDC(nullptr);
  // LOGPIXELSY gives the screen's DPI. A result of 0 falls back to 96, so Scale leaves sizes
  // unchanged.
  dpi_ = static_cast<UINT>(GetDeviceCaps(screen, LOGPIXELSY));
  ReleaseDC(nullptr, screen);
  if (dpi_ == 0) dpi_ = 96;

  // At 120 DPI, for example, 1024 x 725 becomes 1280 x 906.
  int width = Scale(kMainWindowWidth), height = Scale(kMainWindowHeight);
  // The rectangle starts as the whole screen, so centring still works if the work-area query
  // fails.
  RECT work{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  int x = work.left + (work.right - work.left - width) / 2;
  int y = work.top + (work.bottom - work.top - height) / 2;
  // There is no thick frame or maximise box, so the window keeps its designed size.
  DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
  HWND window = CreateWindowExW(0, kMainWindowClass, kMainWindowCaption, style, x, y, width, height,
                                nullptr, nullptr, instance, this);
  if (!window) return false;
  ShowWindow(window, show);
  UpdateWindow(window);
  return true;
}

LRESULT MainWindow::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT result = 0;
  for (LogBox& box : logs_) {
    // A log box that handles the message sets result, and that ends all further dispatch.
    if (box.HandleParentMessage(message, wParam, lParam, result)) return result;
  }
  switch (message) {
    case WM_CREATE:
      OnCreate();
      return 0;
    case WM_COMMAND:
      OnCommand(LOWORD(wParam), HIWORD(wParam));
      return 0;
    case WM_TIMER:
      OnTimer(wParam);
      return 0;
    case kMsgTray:
      OnTrayEvent(lParam);
      return 0;
    case kMsgGatewayChosen:
      OnGatewayChosen(static_cast<int>(wParam));
      return 0;
    case kMsgSettingsProblem:
      ShowSettingsProblem();
      return 0;
    case kMsgLoggingFailed:
      ShowLoggingFailed();
      return 0;
    case kMsgIpv6Unavailable:
      if (!stopping_) NoticeBox(kIpv6UnavailableText);
      return 0;
    case WM_SIZE:
      // WM_SIZE still falls through to DefWindowProcW after OnSizeChanged.
      OnSizeChanged(wParam);
      break;
    case WM_CLOSE:
      OnClose();
      return 0;
    case WM_SYSCOMMAND:
      // Windows uses the low four bits of a system command itself, so they are masked off before
      // the comparison.
      if ((wParam & 0xFFF0) == kReportSystemCommand) {
        OnReportCommand();
        return 0;
      }
      if ((wParam & 0xFFF0) == kGraphSystemCommand) {
        OpenGraph();
        return 0;
      }
      break;
    case kMsgOpenGraph:
      OpenGraph();
      return 0;
    case WM_ENDSESSION:
      // Windows is ending: the session's stop lines and files must still be written.
      if (wParam && session_->IsRunning() && !stopping_) StopSession();
      return 0;
    case WM_DESTROY:
      OnDestroy();
      return 0;
  }
  // TaskbarCreated is a registered message with no fixed value, so it cannot be a case label. A
  // value of 0 means it is not registered.
  if (taskbarCreated_ != 0 && message == taskbarCreated_) {
    tray_.ShowAgain();
    return 0;
  }
  return DefWindowProcW(window_, message, wParam, lParam);
}

HWND MainWindow::PanelItem(ProbeTarget target, int offset) const {
  return Item(PanelId(static_cast<int>(Index(target)), offset));
}

bool MainWindow::IsChecked(int id) const {
  return SendMessageW(Item(id), BM_GETCHECK, 0, 0) == BST_CHECKED;
}

void MainWindow::SetChecked(int id, bool checked) {
  SendMessageW(Item(id), BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
}

void MainWindow::Enable(int id, bool on) { EnableWindow(Item(id), on ? TRUE : FALSE); }

bool MainWindow::Enabled(int id) const { return IsWindowEnabled(Item(id)) != FALSE; }

// MulDiv rounds to the nearest integer; for example, 725 at 120 DPI gives 906.25, which becomes
// 906.
int MainWindow::Scale(int pixels) const { return MulDiv(pixels, static_cast<int>(dpi_), 96); }

}  // namespace qv::app
