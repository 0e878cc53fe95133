// The route trace window's creation, layout and control events.
// clang-format off
#include <windows.h>  // before every other Windows header
#include <commctrl.h>
// clang-format on

#include "app/trace_window.h"

#include <algorithm>
#include <string_view>
#include <vector>

#include "app/win/clipboard.h"
#include "app/win/integer_entry.h"
#include "app/win/owned_window_proc.h"
#include "app/win/program_icon.h"
#include "app/win/pumped_wait.h"
#include "app/win/screen_scale.h"
#include "app/win/win_text.h"
#include "app/win/window_class.h"
#include "app/window_contract.h"
#include "core/settings_store.h"
#include "net/hop_row.h"
#include "platform/fs.h"
#include "util/conversions.h"

namespace qv::app {
namespace {

constexpr int kWindowWidth = 385, kWindowHeight = 439;
constexpr int kListTop = 69, kListLeft = 8, kListWidth = 360, kListHeight = 336;
constexpr int kListBelow = 110;  // the list's height is the window's height less this
constexpr int kListMinHeight = 50;
constexpr int kFontHeight = 12;

struct TraceControl {
  const wchar_t* className;
  int id;
  const char* text;
  int x, y, width, height;
  DWORD style;
  DWORD exStyle;
};

constexpr DWORD kEdit = WS_TABSTOP | ES_AUTOHSCROLL;
// The labels reach under the boxes they name ("域名地址：" starts left of the window, "数据尺寸："
// under the resolved address): their text is right-aligned, so it ends where its box begins,
// and they lie below the boxes, so no label paints over a box's border.
constexpr DWORD kLabel = SS_RIGHT | SS_NOPREFIX;
const TraceControl kControls[] = {
    {L"STATIC", kIdTraceLabelHost, "域名地址：", -2, 8, 80, 24, kLabel, 0},
    {L"EDIT", kIdTraceEditHost, "", 75, 8, 243, 24, kEdit, WS_EX_CLIENTEDGE},
    {L"BUTTON", kIdTraceBtnStart, "追踪", 321, 8, 48, 24, WS_TABSTOP | BS_PUSHBUTTON, 0},
    {L"STATIC", kIdTraceLabelIp, "域名转IP：", -2, 38, 80, 24, kLabel, 0},
    {L"EDIT", kIdTraceEditIp, "*", 76, 39, 100, 24, kEdit, WS_EX_CLIENTEDGE},
    {L"STATIC", kIdTraceLabelSize, "数据尺寸：", 172, 40, 80, 24, kLabel, 0},
    {L"EDIT", kIdTraceEditSize, "", 249, 40, 50, 24, kEdit, WS_EX_CLIENTEDGE},
    {L"BUTTON", kIdTraceBtnCopy, "复制", 321, 39, 48, 24, WS_TABSTOP | BS_PUSHBUTTON, 0},
    {L"LISTBOX", kIdTraceList, "", kListLeft, kListTop, kListWidth, kListHeight,
     WS_TABSTOP | WS_VSCROLL | WS_HSCROLL | LBS_NOINTEGRALHEIGHT | LBS_NOTIFY, WS_EX_CLIENTEDGE},
};

bool RegisterTraceClass(WNDPROC proc) {
  INITCOMMONCONTROLSEX controls{sizeof(controls), ICC_UPDOWN_CLASS};
  InitCommonControlsEx(&controls);  // the data size arrows
  const ProgramIcons icons = LoadProgramIcons();
  return RegisterWindowClass(
      {.name = kTraceWindowClass, .proc = proc, .icon = icons.large, .smallIcon = icons.small});
}

void MoveLabelsToTheBottom(HWND window) {
  for (const TraceControl& c : kControls) {
    if (c.className != std::wstring_view(L"STATIC")) continue;
    SetWindowPos(GetDlgItem(window, c.id), HWND_BOTTOM, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  }
}

}  // namespace

std::string JoinTraceLines(const std::vector<std::string>& lines) {
  std::string text;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) text += "\r\n";
    text += lines[i];
  }
  return text;
}

TraceWindowServices SystemTraceWindowServices() {
  TraceWindowServices services;
  services.trace.showMessage = [](std::string_view text) { ShowMessage(text); };
  services.notice = [](std::string_view text) { NoticeBox(text, MB_OK); };
  services.settingsPath = JoinPath(ProgramDirectory(), kSettingsFileName);
  return services;
}

TraceWindow::TraceWindow(TraceWindowServices services) : services_(std::move(services)) {}

TraceWindow::~TraceWindow() {
  Close();
  StopWorker();  // a window destroyed by its owner has joined already; this is for safety
  if (font_) DeleteObject(font_);
  if (listFont_) DeleteObject(listFont_);
}

void TraceWindow::Open(HWND owner, std::string_view outerAddress) {
  if (window_) {
    ShowExisting();
  } else if (!Create(owner)) {
    return;
  }
  if (!IsWindowEnabled(Item(kIdTraceBtnStart))) return;  // a trace runs: only shown
  SetControlText(Item(kIdTraceEditHost), outerAddress);
  SetControlText(Item(kIdTraceEditIp), "");
  PumpPendingMessages();
  if (window_) StartTrace();  // the pending events may have closed it
}

void TraceWindow::Close() {
  if (window_) DestroyWindow(window_);
}

void TraceWindow::ShowExisting() {
  if (IsIconic(window_)) {
    ShowWindow(window_, SW_RESTORE);
  } else {
    ShowWindow(window_, SW_SHOW);
    SetForegroundWindow(window_);
    SetActiveWindow(window_);
  }
}

bool TraceWindow::Create(HWND owner) {
  HINSTANCE instance = GetModuleHandleW(nullptr);
  if (!RegisterTraceClass(OwnedWindowProc<TraceWindow>)) return false;
  creating_ = true;
  const int width = ScreenScale(kWindowWidth), height = ScreenScale(kWindowHeight);
  const POINT corner = CentredOnWorkArea(width, height);
  HWND window = CreateWindowExW(0, kTraceWindowClass, L"Tracert", WS_OVERLAPPEDWINDOW, corner.x,
                                corner.y, width, height, owner, nullptr, instance, this);
  if (!window) {
    creating_ = false;
    return false;
  }
  ShowWindow(window, SW_SHOW);
  UpdateWindow(window);
  creating_ = false;
  return true;
}

LRESULT TraceWindow::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE:
      OnCreate();
      return 0;
    case WM_COMMAND:
      OnCommand(LOWORD(wParam), HIWORD(wParam));
      return 0;
    case WM_SIZE:
      if (!creating_ && wParam != SIZE_MINIMIZED) OnSized();
      return 0;
    case WM_DESTROY:
      OnDestroy();
      return 0;
    default:
      return DefWindowProcW(window_, message, wParam, lParam);
  }
}

// The creation handler: the controls, `dataSize` from the setting, no worker, no rows.
void TraceWindow::OnCreate() {
  events_ = std::make_unique<Mailbox<TraceEvent>>();
  events_->Create([this] { DrainEvents(); });
  alive_ = true;
  hops_.clear();
  storeSize_ = false;  // the arrows may write the box while they are attached
  CreateControls();
  storeSize_ = true;
  ReadDataSize();
}

void TraceWindow::CreateControls() {
  if (!font_) font_ = CreateToolFont(kFontHeight);
  // The hop lines are columns padded with blanks: they line up only in a fixed-pitch font.
  if (!listFont_) listFont_ = CreateFixedToolFont(kFontHeight);
  HINSTANCE instance = GetModuleHandleW(nullptr);
  for (const TraceControl& c : kControls) {
    HWND control =
        CreateWindowExW(c.exStyle, c.className, Wide(c.text).c_str(),
                        WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | c.style, ScreenScale(c.x),
                        ScreenScale(c.y), ScreenScale(c.width), ScreenScale(c.height), window_,
                        reinterpret_cast<HMENU>(INT_PTR(c.id)), instance, nullptr);
    HFONT font = c.id == kIdTraceList ? listFont_ : font_;
    SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  }
  MoveLabelsToTheBottom(window_);
  EnableWindow(Item(kIdTraceBtnCopy), FALSE);
  HWND sizeBox = Item(kIdTraceEditSize);
  MakeIntegerEntry(sizeBox);
  // The arrows set the box's text, which stores it like typing does.
  HWND arrows = CreateWindowExW(
      0, UPDOWN_CLASSW, L"",
      WS_CHILD | WS_VISIBLE | UDS_ALIGNRIGHT | UDS_SETBUDDYINT | UDS_ARROWKEYS | UDS_NOTHOUSANDS, 0,
      0, 0, 0, window_, reinterpret_cast<HMENU>(INT_PTR(kIdTraceSizeArrows)), instance, nullptr);
  SendMessageW(arrows, UDM_SETBUDDY, reinterpret_cast<WPARAM>(sizeBox), 0);
  SendMessageW(arrows, UDM_SETRANGE32, kTraceMinDataSize, kTraceMaxDataSize);
}

// The key `tracert`, clamped; writing the box stores the clamped text through its own event.
void TraceWindow::ReadDataSize() {
  const SettingsStore store(services_.settingsPath);
  dataSize_ = TraceDataSizeFromText(store.ReadSetting(kTraceSizeSettingKey, "32"));
  SetControlText(Item(kIdTraceEditSize), std::to_string(dataSize_));
  SendDlgItemMessageW(window_, kIdTraceSizeArrows, UDM_SETPOS32, 0, dataSize_);
}

void TraceWindow::OnCommand(int id, int code) {
  switch (id) {
    case kIdTraceBtnStart:
      // Wine runs BM_CLICK on a disabled button too.
      if (code == BN_CLICKED && IsWindowEnabled(Item(id))) StartTrace();
      break;
    case kIdTraceBtnCopy:
      if (code == BN_CLICKED && IsWindowEnabled(Item(id))) CopyTrace();
      break;
    case kIdTraceEditSize:
      if (code == EN_CHANGE && storeSize_) {
        SettingsStore(services_.settingsPath)
            .WriteSetting(kTraceSizeSettingKey, ControlText(Item(id)));
      }
      break;
    default:
      break;
  }
}

// The list follows the window's height; its place and width stay. Sizes are for 96 DPI and
// scaled to the screen's, as everywhere in the program.
void TraceWindow::OnSized() {
  RECT frame;
  if (!GetWindowRect(window_, &frame)) return;
  const int height = std::max(int(frame.bottom - frame.top) - ScreenScale(kListBelow),
                              ScreenScale(kListMinHeight));
  SetWindowPos(Item(kIdTraceList), nullptr, 0, 0, ScreenScale(kListWidth), height,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void TraceWindow::CopyTrace() {
  HWND list = Item(kIdTraceList);
  const LRESULT count = SendMessageW(list, LB_GETCOUNT, 0, 0);
  if (count <= 0) {
    Notice("请等待追踪完成！");
    return;
  }
  std::vector<std::string> lines;
  for (LRESULT i = 0; i < count; ++i) {
    const LRESULT length = SendMessageW(list, LB_GETTEXTLEN, WPARAM(i), 0);
    std::wstring text(size_t(std::max<LRESULT>(length, 0)) + 1, L'\0');
    const LRESULT got =
        SendMessageW(list, LB_GETTEXT, WPARAM(i), reinterpret_cast<LPARAM>(text.data()));
    text.resize(size_t(std::max<LRESULT>(got, 0)));
    lines.push_back(Gbk(text));
  }
  // A clipboard that another program keeps busy is not reported as copied.
  if (PutTextOnClipboard(window_, JoinTraceLines(lines))) Notice("追踪信息已复制！");
}

void TraceWindow::Notice(std::string_view text) const {
  if (services_.notice) services_.notice(text);
}

}  // namespace qv::app
