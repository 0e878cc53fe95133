#include "app/record_list_window.h"

#include <memory>

#include "app/screen_scale.h"
#include "app/tool_hooks.h"
#include "app/tool_window_ids.h"
#include "app/win_text.h"

namespace qv::app {
namespace {

constexpr UINT kMsgRecordRows = WM_APP + 1;  // the worker handed over lists

struct RowLayout {
  POINT group;       // 320 x 232; its list box lies at 9,16 inside it
  POINT emptyLabel;  // 48 x 32, on the window
};

// 标签1 lies inside its group box at 123,98, the other labels on the window.
constexpr RowLayout kRowLayouts[4] = {
    {{5, 6}, {5 + 123, 6 + 98}},
    {{6, 239}, {128, 344}},
    {{333, 5}, {456, 104}},
    {{334, 238}, {464, 336}},
};

struct RecordListWindow {
  HWND window = nullptr;
  HFONT font = nullptr;
  std::shared_ptr<RecordFillChannel> channel;
  size_t rowsApplied = 0;
};

// One window at a time: its state lives from the opening until WM_NCDESTROY.
std::unique_ptr<RecordListWindow> g_current;
HWND g_window = nullptr;

int Id(int base, size_t row) { return base + static_cast<int>(row); }

HWND CreateChild(HWND parent, const wchar_t* className, std::string_view text, DWORD style, int id,
                 RECT place, HFONT font) {
  HWND child = CreateWindowExW(
      0, className, Wide(text).c_str(), WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | style,
      ScreenScale(place.left), ScreenScale(place.top), ScreenScale(place.right - place.left),
      ScreenScale(place.bottom - place.top), parent,
      reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
  SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  return child;
}

// Every control clips its siblings above it, so the Z order decides what shows: a new child
// goes below those made before it, and a list box made after its group box would lie under
// the group and be clipped away whole. So the group boxes go to the bottom once everything
// exists, and the "无数据" labels to the top, over the middle of their list boxes.
void ArrangeZOrder(HWND window) {
  for (size_t row = 0; row < kRecordRows.size(); ++row) {
    SetWindowPos(GetDlgItem(window, Id(kIdRecordGroup0, row)), HWND_BOTTOM, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    SetWindowPos(GetDlgItem(window, Id(kIdRecordEmpty0, row)), HWND_TOP, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  }
}

void CreateControls(RecordListWindow& self) {
  for (size_t row = 0; row < kRecordRows.size(); ++row) {
    auto [target, kind] = kRecordRows[row];
    const RowLayout& layout = kRowLayouts[row];
    const TargetTexts& texts = TextsOf(target);
    std::string_view caption =
        kind == EpisodeKind::HighPing ? texts.highPingListCaption : texts.timeoutListCaption;
    POINT g = layout.group;
    CreateChild(self.window, L"BUTTON", caption, BS_GROUPBOX, Id(kIdRecordGroup0, row),
                {g.x, g.y, g.x + 320, g.y + 232}, self.font);
    CreateChild(self.window, L"LISTBOX", "",
                WS_BORDER | WS_VSCROLL | WS_TABSTOP | LBS_NOINTEGRALHEIGHT, Id(kIdRecordList0, row),
                {g.x + 9, g.y + 16, g.x + 9 + 296, g.y + 16 + 208}, self.font);
    POINT e = layout.emptyLabel;
    CreateChild(self.window, L"STATIC", "无数据", SS_LEFT, Id(kIdRecordEmpty0, row),
                {e.x, e.y, e.x + 48, e.y + 32}, self.font);
  }
  ArrangeZOrder(self.window);
}

// FillOneRecordList's window half: the label by the number of records (open ones included),
// then the list box emptied and filled in order.
void ApplyRow(RecordListWindow& self, const RecordRow& row) {
  HWND list = GetDlgItem(self.window, Id(kIdRecordList0, row.row));
  HWND empty = GetDlgItem(self.window, Id(kIdRecordEmpty0, row.row));
  ShowWindow(empty, row.content.recordCount == 0 ? SW_SHOW : SW_HIDE);
  ListClear(list);
  for (const std::string& line : row.content.lines) ListAddItem(list, line);
  if (++self.rowsApplied == kRecordRows.size()) {
    SetPropW(self.window, kRecordFilledProperty, reinterpret_cast<HANDLE>(1));
  }
}

LRESULT CALLBACK Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* self = reinterpret_cast<RecordListWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (message == WM_NCCREATE) {
    self = static_cast<RecordListWindow*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
    self->window = window;
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
  }
  if (!self) return DefWindowProcW(window, message, wParam, lParam);
  switch (message) {
    case WM_CREATE:
      CreateControls(*self);
      return 0;
    case WM_CTLCOLORSTATIC: {
      // A "无数据" label lies on its empty list box: drawn in the list's colours, not as a
      // grey patch on it.
      const int id = GetDlgCtrlID(reinterpret_cast<HWND>(lParam));
      if (id >= kIdRecordEmpty0 && id < Id(kIdRecordEmpty0, kRecordRows.size())) {
        HDC dc = reinterpret_cast<HDC>(wParam);
        SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
        SetBkColor(dc, GetSysColor(COLOR_WINDOW));
        return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_WINDOW));
      }
      break;
    }
    case kMsgRecordRows:
      if (self->channel) {
        for (const RecordRow& row : self->channel->Take()) ApplyRow(*self, row);
      }
      return 0;
    case WM_DESTROY:
      // StopRecordFill: the worker is asked to stop and never waited for.
      if (self->channel) self->channel->Close();
      RemovePropW(window, kRecordFilledProperty);
      if (g_window == window) g_window = nullptr;
      return 0;
    case WM_NCDESTROY: {
      SetWindowLongPtrW(window, GWLP_USERDATA, 0);
      if (self->font) DeleteObject(self->font);
      if (g_current.get() == self) g_current.reset();
      return DefWindowProcW(window, message, wParam, lParam);
    }
    default:
      break;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

bool RegisterRecordListClass() {
  static bool registered = false;
  if (registered) return true;
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof(wc);
  wc.lpfnWndProc = Proc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  wc.lpszClassName = kRecordListWindowClass;
  registered = RegisterClassExW(&wc) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
  return registered;
}

void BringToFront(HWND window) {
  if (IsIconic(window)) {
    ShowWindow(window, SW_RESTORE);
  } else {
    SetForegroundWindow(window);
    SetActiveWindow(window);
  }
}

}  // namespace

void OpenRecordListWindow(HWND owner, RecordSource source) {
  if (g_window) {
    BringToFront(g_window);
    return;
  }
  if (!RegisterRecordListClass()) return;
  g_current = std::make_unique<RecordListWindow>();
  RecordListWindow* self = g_current.get();
  self->font = CreateToolFont(14);
  int width = ScreenScale(kRecordListWidth), height = ScreenScale(kRecordListHeight);
  int x = (GetSystemMetrics(SM_CXSCREEN) - width) / 2;
  int y = (GetSystemMetrics(SM_CYSCREEN) - height) / 2;
  HWND window = CreateWindowExW(0, kRecordListWindowClass, Wide("记录列表").c_str(),
                                WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX, x, y,
                                width, height, owner, nullptr, GetModuleHandleW(nullptr), self);
  if (!window) {
    if (g_current && g_current->font) DeleteObject(g_current->font);
    g_current.reset();
    return;
  }
  g_window = window;
  // StartRecordFill: the worker of this opening; the controls exist, so every list it hands
  // over has its place.
  self->channel = std::make_shared<RecordFillChannel>(window, kMsgRecordRows);
  StartRecordFill(std::move(source), self->channel);
  ShowWindow(window, SW_SHOW);
}

void CloseRecordListWindow() {
  if (g_window) DestroyWindow(g_window);
}

HWND RecordListWindowHandle() { return g_window; }

// The four "查记录" buttons behave alike: every opening shows all four lists.
void OpenRecordList(HWND owner, Session& session) {
  OpenRecordListWindow(owner, [&session](ProbeTarget target, EpisodeKind kind) {
    return session.RecordList(target, kind);
  });
}

void CloseRecordList() {
  CloseRecordListWindow();
  JoinRecordFills();
}

}  // namespace qv::app
