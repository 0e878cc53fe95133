#include "app/record_list_window.h"

#include <memory>

#include "app/win/empty_list_note.h"
#include "app/win/owned_window_proc.h"
#include "app/win/program_icon.h"
#include "app/win/screen_scale.h"
#include "app/win/win_text.h"
#include "app/win/window_class.h"
#include "app/window_contract.h"
#include "core/session.h"

namespace qv::app {
namespace {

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
// exists. Each "无数据" label goes under its list box, which shows the label's text in its own
// middle while it is empty: the labels' rectangles are not centred on the lists.
void ArrangeZOrder(HWND window) {
  for (size_t row = 0; row < kRecordRows.size(); ++row) {
    ShowNoteWhileEmpty(GetDlgItem(window, Id(kIdRecordList0, row)),
                       GetDlgItem(window, Id(kIdRecordEmpty0, row)));
  }
  for (size_t row = 0; row < kRecordRows.size(); ++row) {
    SetWindowPos(GetDlgItem(window, Id(kIdRecordGroup0, row)), HWND_BOTTOM, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  }
}

// One open window: made by OpenRecordListWindow, deleted after its last message.
class RecordListWindow {
 public:
  static void Open(HWND owner, RecordSource source);

 private:
  template <typename>
  friend LRESULT CALLBACK qv::app::OwnedWindowProc(HWND, UINT, WPARAM, LPARAM);
  LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam);
  void OnFinalMessage() { delete this; }
  ~RecordListWindow() {
    if (font_) DeleteObject(font_);
  }

  void CreateControls();
  void ApplyRow(const RecordRow& row);

  HWND window_ = nullptr;
  HFONT font_ = nullptr;
  std::shared_ptr<RecordRows> rows_;  // shared with the fill worker, which may outlive it
  size_t rowsApplied_ = 0;
};

void RecordListWindow::CreateControls() {
  for (size_t row = 0; row < kRecordRows.size(); ++row) {
    auto [target, kind] = kRecordRows[row];
    const RowLayout& layout = kRowLayouts[row];
    const TargetTexts& texts = TextsOf(target);
    std::string_view caption =
        kind == EpisodeKind::HighPing ? texts.highPingListCaption : texts.timeoutListCaption;
    POINT g = layout.group;
    CreateChild(window_, L"BUTTON", caption, BS_GROUPBOX, Id(kIdRecordGroup0, row),
                {g.x, g.y, g.x + 320, g.y + 232}, font_);
    CreateChild(window_, L"LISTBOX", "", WS_BORDER | WS_VSCROLL | WS_TABSTOP | LBS_NOINTEGRALHEIGHT,
                Id(kIdRecordList0, row), {g.x + 9, g.y + 16, g.x + 9 + 296, g.y + 16 + 208}, font_);
    POINT e = layout.emptyLabel;
    CreateChild(window_, L"STATIC", "无数据", SS_LEFT, Id(kIdRecordEmpty0, row),
                {e.x, e.y, e.x + 48, e.y + 32}, font_);
  }
  ArrangeZOrder(window_);
}

// FillOneRecordList's window half: the label by the number of records (open ones included),
// then the list box emptied and filled in order.
void RecordListWindow::ApplyRow(const RecordRow& row) {
  HWND list = GetDlgItem(window_, Id(kIdRecordList0, row.row));
  HWND empty = GetDlgItem(window_, Id(kIdRecordEmpty0, row.row));
  ShowWindow(empty, row.content.recordCount == 0 ? SW_SHOW : SW_HIDE);
  ListClear(list);
  for (const std::string& line : row.content.lines) ListAddItem(list, line);
  InvalidateRect(list, nullptr, TRUE);  // the label's text shows in the list (or no longer)
  if (++rowsApplied_ == kRecordRows.size()) {
    SetPropW(window_, kRecordFilledProperty, reinterpret_cast<HANDLE>(1));
  }
}

LRESULT RecordListWindow::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE:
      CreateControls();
      return 0;
    case WM_DESTROY:
      // StopRecordFill: the worker is asked to stop and never waited for.
      if (rows_) rows_->Close();
      RemovePropW(window_, kRecordFilledProperty);
      return 0;
    default:
      return DefWindowProcW(window_, message, wParam, lParam);
  }
}

void BringToFront(HWND window) {
  if (IsIconic(window)) {
    ShowWindow(window, SW_RESTORE);
  } else {
    SetForegroundWindow(window);
    SetActiveWindow(window);
  }
}

void RecordListWindow::Open(HWND owner, RecordSource source) {
  const ProgramIcons icons = LoadProgramIcons();
  const WindowClass windowClass{.name = kRecordListWindowClass,
                                .proc = OwnedWindowProc<RecordListWindow>,
                                .icon = icons.large,
                                .smallIcon = icons.small};
  if (!RegisterWindowClass(windowClass)) return;
  auto* self = new RecordListWindow;
  self->font_ = CreateToolFont(14);
  int width = ScreenScale(kRecordListWidth), height = ScreenScale(kRecordListHeight);
  int x = (GetSystemMetrics(SM_CXSCREEN) - width) / 2;
  int y = (GetSystemMetrics(SM_CYSCREEN) - height) / 2;
  HWND window = CreateWindowExW(0, kRecordListWindowClass, Wide("记录列表").c_str(),
                                WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX, x, y,
                                width, height, owner, nullptr, GetModuleHandleW(nullptr), self);
  if (!window) return;  // its last message deleted the object
  // StartRecordFill: the worker of this opening; the controls exist, so every list it hands
  // over has its place.
  self->rows_ = std::make_shared<RecordRows>();
  self->rows_->Create([self] {
    for (const RecordRow& row : self->rows_->TakeAll()) self->ApplyRow(row);
  });
  StartRecordFill(std::move(source), self->rows_);
  ShowWindow(window, SW_SHOW);
}

}  // namespace

void OpenRecordListWindow(HWND owner, RecordSource source) {
  if (HWND window = RecordListWindowHandle()) {
    BringToFront(window);
    return;
  }
  RecordListWindow::Open(owner, std::move(source));
}

void CloseRecordListWindow() {
  if (HWND window = RecordListWindowHandle()) DestroyWindow(window);
}

HWND RecordListWindowHandle() { return FindThreadWindow(kRecordListWindowClass); }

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
