/*
 * Runs the graph window, one object per window. Open allocates a GraphWindow and passes it to
 * CreateWindowExW, and OwnedWindowProc forwards the messages to Handle. OnFinalMessage deletes the
 * object. WM_CREATE builds the view buttons and text lines and starts a one-second timer whose
 * Refresh updates the state text and invalidates the plot area when the graph's version has
 * changed. Paint draws through PaintGraph into a bitmap and records the version it drew. Mouse
 * moves pick the pointer's column, which drives both the pointer line and the values text.
 */
#include "app/graph_window.h"

#include <windowsx.h>

#include <algorithm>
#include <iterator>
#include <utility>

#include "app/graph_paint.h"
#include "app/win/owned_window_proc.h"
#include "app/win/screen_scale.h"
#include "app/win/win_text.h"
#include "app/win/window_class.h"
#include "app/window_contract.h"
#include "report/graph_text.h"

namespace qv::app {
namespace {

// Interval of the repaint timer; each tick calls Refresh(false).
constexpr UINT kRepaintMs = 1000;
// Rows at 96 DPI: the view buttons, the state (the verdict, and where the route watch placed
// the latest outage, which may take two rows of its own), the plots, the pointer line.
constexpr int kMargin = 8, kButtonWidth = 92, kButtonHeight = 24, kStateTop = 38, kTextHeight = 18,
              kStateRows = 3, kPlotsTop = 98, kPointerFromBottom = 26;
// Indexed by each GraphView's integer value, so the order must match the GraphView enumerators.
constexpr const char* kViewTexts[] = {"最近10分钟", "最近1小时", "整个会话"};

class GraphWindow {
 public:
  static void Open(GraphSource source);

 private:
  template <typename>
  friend LRESULT CALLBACK qv::app::OwnedWindowProc(HWND, UINT, WPARAM, LPARAM);
  // The source's graph is only pointed to and must outlive the window.
  explicit GraphWindow(GraphSource source) : source_(std::move(source)) {}
  ~GraphWindow();
  LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam);
  void OnFinalMessage() { delete this; }

  void CreateControls();
  void ChooseView(GraphView view);
  void Refresh(bool force);
  void OnMouseMove(int x, int y);
  void ShowPointerValues();
  void Paint();
  RECT PlotArea() const;
  HWND Item(int id) const { return GetDlgItem(window_, id); }

  HWND window_ = nullptr;
  GraphSource source_;
  HFONT font_ = nullptr;
  GraphView view_ = GraphView::LastTenMinutes;
  // The graph version last drawn by Paint; Refresh(false) skips invalidating while the graph still
  // reports this version.
  uint64_t paintedVersion_ = UINT64_MAX;
  int pointerX_ = -1;  // client x of the pointer over the plots, -1 when away
  // A TME_LEAVE request yields only one WM_MOUSELEAVE, so this flag is cleared there and the next
  // move asks again.
  bool trackingLeave_ = false;
};

GraphWindow::~GraphWindow() {
  if (font_) DeleteObject(font_);
}

void GraphWindow::CreateControls() {
  font_ = CreateToolFont(12);
  // Here the RECT's right and bottom carry the width and height, and all four values are scaled
  // before creation.
  auto make = [&](const wchar_t* cls, const char* text, DWORD style, int id, RECT r) {
    HWND control = CreateWindowExW(
        0, cls, Wide(text).c_str(), WS_CHILD | WS_VISIBLE | style, ScreenScale(r.left),
        ScreenScale(r.top), ScreenScale(r.right), ScreenScale(r.bottom), window_,
        reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
    SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
  };
  for (GraphView view : kGraphViews) {
    const int i = static_cast<int>(view);
    // Push-like auto radio buttons, and only the first has WS_GROUP, so the three form one group.
    // At 96 DPI their left edges are 8, 104 and 200.
    make(L"BUTTON", kViewTexts[i],
         WS_TABSTOP | BS_AUTORADIOBUTTON | BS_PUSHLIKE | (i ? 0 : WS_GROUP), kIdGraphView0 + i,
         RECT{kMargin + i * (kButtonWidth + 4), kMargin, kButtonWidth, kButtonHeight});
  }
  const int textWidth = kGraphClientWidth - 2 * kMargin;
  // Three rows high for the verdict and a two-row outage place; SS_NOPREFIX shows '&' literally.
  make(L"STATIC", "", SS_LEFT | SS_NOPREFIX, kIdGraphVerdict,
       RECT{kMargin, kStateTop, textWidth, kStateRows * kTextHeight});
  // With the 506-pixel client at 96 DPI, the pointer line's text starts at y = 484, under the plot
  // area's bottom edge at 480.
  make(L"STATIC", "", SS_LEFT | SS_NOPREFIX, kIdGraphPointer,
       RECT{kMargin, kGraphClientHeight - kPointerFromBottom + 4, textWidth, kTextHeight});
  // Checks the first button and forces the first refresh.
  ChooseView(GraphView::LastTenMinutes);
}

void GraphWindow::ChooseView(GraphView view) {
  view_ = view;
  for (GraphView each : kGraphViews) {
    SendMessageW(Item(kIdGraphView0 + static_cast<int>(each)), BM_SETCHECK,
                 each == view ? BST_CHECKED : BST_UNCHECKED, 0);
  }
  // Forced, because a new view changes the picture while the graph's version stays the same.
  Refresh(true);
}

RECT GraphWindow::PlotArea() const {
  RECT client{};
  GetClientRect(window_, &client);
  // Full client width, from kPlotsTop down to just above the pointer row; at 96 DPI this is {0,
  // 98, 760, 480}.
  return RECT{0, ScreenScale(kPlotsTop), client.right,
              client.bottom - ScreenScale(kPointerFromBottom)};
}

// The timer's work: new words when the state changed, a new picture when the graph did.
void GraphWindow::Refresh(bool force) {
  // Without a stateText function the verdict line stays empty; the text is set only when it
  // differs.
  const std::string state = source_.stateText ? source_.stateText() : std::string();
  if (ControlText(Item(kIdGraphVerdict)) != state) SetControlText(Item(kIdGraphVerdict), state);
  if (!force && source_.graph->version() == paintedVersion_) return;
  const RECT area = PlotArea();
  // No erase: WM_ERASEBKGND returns 1 and Paint covers the area. The pointer values are refreshed
  // because the data under the pointer may have changed.
  InvalidateRect(window_, &area, FALSE);
  ShowPointerValues();
}

void GraphWindow::ShowPointerValues() {
  const RECT area = PlotArea();
  // An away pointer gives no span and an empty text; ColumnSpan also returns none for the margins
  // and for an empty graph.
  const std::optional<GraphSpan> span =
      pointerX_ < 0 ? std::nullopt : ColumnSpan(*source_.graph, view_, PlotsIn(area), pointerX_);
  const std::string text = span ? PointerText(*source_.graph, *span) : std::string();
  if (ControlText(Item(kIdGraphPointer)) != text) SetControlText(Item(kIdGraphPointer), text);
}

void GraphWindow::OnMouseMove(int x, int y) {
  const RECT area = PlotArea();
  const int previous = pointerX_;
  // Only the rows decide: x is kept even over the side margins, where ColumnSpan and PaintGraph
  // ignore it. The call from WM_MOUSELEAVE with (-1, -1) always yields -1.
  pointerX_ = (y >= area.top && y < area.bottom) ? x : -1;
  if (!trackingLeave_) {
    TRACKMOUSEEVENT track{sizeof track, TME_LEAVE, window_, 0};
    trackingLeave_ = TrackMouseEvent(&track) != FALSE;
  }
  // Same column as before, so neither the text nor the picture changes.
  if (pointerX_ == previous) return;
  ShowPointerValues();
  // The whole plot area is invalidated because the pointer line crosses both plots.
  InvalidateRect(window_, &area, FALSE);
}

// Into a bitmap first, then one copy: the picture never shows half drawn.
void GraphWindow::Paint() {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(window_, &ps);
  RECT client{};
  GetClientRect(window_, &client);
  HDC memory = CreateCompatibleDC(dc);
  HBITMAP bitmap = CreateCompatibleBitmap(dc, client.right, client.bottom);
  HGDIOBJ old = SelectObject(memory, bitmap);
  // PaintGraph expects its area already filled, so the whole bitmap gets the button face first.
  FillRect(memory, &client, GetSysColorBrush(COLOR_BTNFACE));
  PaintGraph(memory, PlotArea(), *source_.graph, view_, pointerX_, font_);
  // Only the update rectangle is copied, from the same place in the bitmap.
  BitBlt(dc, ps.rcPaint.left, ps.rcPaint.top, ps.rcPaint.right - ps.rcPaint.left,
         ps.rcPaint.bottom - ps.rcPaint.top, memory, ps.rcPaint.left, ps.rcPaint.top, SRCCOPY);
  // The bitmap is deselected before deletion, because GDI does not delete an object that is still
  // selected into a DC.
  SelectObject(memory, old);
  DeleteObject(bitmap);
  DeleteDC(memory);
  EndPaint(window_, &ps);
  // Recorded after painting, so timer ticks skip repaints until the graph changes.
  paintedVersion_ = source_.graph->version();
}

LRESULT GraphWindow::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE:
      CreateControls();
      // The timer starts after the controls exist, so the first tick finds the verdict static.
      SetTimer(window_, kIdTimerGraphRepaint, kRepaintMs, nullptr);
      return 0;
    case WM_TIMER:
      if (wParam == kIdTimerGraphRepaint) Refresh(false);
      return 0;
    case WM_COMMAND: {
      const int id = LOWORD(wParam);
      // Only clicks from the contiguous view-button ids are handled; the id's offset is the
      // GraphView.
      if (HIWORD(wParam) == BN_CLICKED && id >= kIdGraphView0 &&
          id < kIdGraphView0 + static_cast<int>(std::size(kGraphViews))) {
        ChooseView(static_cast<GraphView>(id - kIdGraphView0));
      }
      return 0;
    }
    case WM_MOUSEMOVE:
      OnMouseMove(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
      return 0;
    case WM_MOUSELEAVE:
      trackingLeave_ = false;
      // Coordinates outside the plot area clear the pointer, which erases its line and empties its
      // text.
      OnMouseMove(-1, -1);
      return 0;
    case WM_ERASEBKGND:
      return 1;  // WM_PAINT covers every pixel
    case WM_PAINT:
      Paint();
      return 0;
    case WM_DESTROY:
      // The timer is stopped when the window is destroyed, so no tick reaches an object that is
      // about to be deleted.
      KillTimer(window_, kIdTimerGraphRepaint);
      return 0;
    default:
      break;
  }
  return DefWindowProcW(window_, message, wParam, lParam);
}

void GraphWindow::Open(GraphSource source) {
  const WindowClass windowClass{.name = kGraphWindowClass, .proc = OwnedWindowProc<GraphWindow>};
  if (!RegisterWindowClass(windowClass)) return;
  const DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN;
  RECT frame{0, 0, ScreenScale(kGraphClientWidth), ScreenScale(kGraphClientHeight)};
  // Turns the scaled client size into the outer size for this style.
  AdjustWindowRectEx(&frame, style, FALSE, 0);
  const int width = frame.right - frame.left, height = frame.bottom - frame.top;
  RECT work{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  // Centred in the work area, or pinned to its top-left when the window is larger. For a 1920-wide
  // work area and a 776-wide window, x = 572.
  const int x = work.left + std::max(0L, (work.right - work.left - width) / 2);
  const int y = work.top + std::max(0L, (work.bottom - work.top - height) / 2);
  auto* self = new GraphWindow(std::move(source));
  HWND window = CreateWindowExW(0, kGraphWindowClass, Wide("线路图").c_str(), style, x, y, width,
                                height, nullptr, nullptr, GetModuleHandleW(nullptr), self);
  // A window that failed after WM_NCCREATE has had its last message and deleted its object.
  if (!window) return;
  ShowWindow(window, SW_SHOW);
}

}  // namespace

void AddGraphMenuItem(HWND window) {
  // GetSystemMenu with FALSE returns the window's own copy of the system menu, which can be
  // changed.
  AppendMenuW(GetSystemMenu(window, FALSE), MF_STRING, kGraphSystemCommand, Wide("线路图").c_str());
}

void OpenGraphWindow(GraphSource source) {
  if (HWND open = GraphWindowHandle()) {
    // Only one window at a time: the open one is restored if minimised and brought forward, and
    // the new source is dropped.
    if (IsIconic(open)) ShowWindow(open, SW_RESTORE);
    SetForegroundWindow(open);
    return;
  }
  GraphWindow::Open(std::move(source));
}

void CloseGraphWindow() {
  if (HWND open = GraphWindowHandle()) DestroyWindow(open);
}

HWND GraphWindowHandle() { return FindThreadWindow(kGraphWindowClass); }

}  // namespace qv::app
