// The main window's creation: fonts, controls, lists, the settings load and the timers.
// clang-format off
#include <windows.h>  // before every other Windows header
#include <commctrl.h>
// clang-format on

#include "app/graph_window.h"
#include "app/main_window.h"
#include "app/report_menu.h"
#include "app/win/edit_line.h"
#include "app/win/integer_entry.h"
#include "app/win/win_text.h"
#include "app/window_contract.h"
#include "net/gateway_candidates.h"
#include "platform/adapters.h"

namespace qv::app {
namespace {

constexpr UINT kLogFlushMs = 150;

struct WindowKind {
  const wchar_t* className;
  DWORD style;
  DWORD exStyle;
};

WindowKind KindOf(ControlKind kind) {
  constexpr DWORD kEdit = WS_TABSTOP | ES_AUTOHSCROLL;
  switch (kind) {
    case ControlKind::Label:
      // One line, centred in the label's height like the text of the boxes beside it.
      return {L"STATIC", SS_LEFT | SS_NOPREFIX | SS_CENTERIMAGE, 0};
    case ControlKind::Group:
      return {L"BUTTON", BS_GROUPBOX, 0};
    case ControlKind::AddressCombo:
      return {L"COMBOBOX", WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWN | CBS_AUTOHSCROLL, 0};
    case ControlKind::ChoiceCombo:
      return {L"COMBOBOX", WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST, 0};
    case ControlKind::IntegerEntry:
      return {L"EDIT", kEdit, WS_EX_CLIENTEDGE};
    case ControlKind::CentredIntegerEntry:
      return {L"EDIT", kEdit | ES_CENTER, WS_EX_CLIENTEDGE};
    case ControlKind::CountBox:
      // Multi-line (of one line, never wrapped) so that the count can stand on its label's line.
      return {L"EDIT", ES_MULTILINE | ES_READONLY | ES_CENTER | ES_AUTOHSCROLL, WS_EX_CLIENTEDGE};
    case ControlKind::AnalysisBox:
      return {L"EDIT", ES_READONLY | ES_MULTILINE, WS_EX_CLIENTEDGE};
    case ControlKind::CheckBox:
      return {L"BUTTON", WS_TABSTOP | BS_AUTOCHECKBOX, 0};
    case ControlKind::Button:
      return {L"BUTTON", WS_TABSTOP | BS_PUSHBUTTON, 0};
    case ControlKind::LogBox:
      break;
  }
  return {L"STATIC", 0, 0};
}

// A combo's height includes its drop-down list.
constexpr int kComboListHeight = 160;

// Each count box shows its count on the line of the label beside it, which centres its text in
// its own height (the second label of a row starts two pixels lower than its box).
void AlignCountBoxes(HWND window) {
  for (const ControlSpec& item : MainWindowControls()) {
    if (item.kind != ControlKind::CountBox) continue;
    HWND label = GetDlgItem(window, item.id - kOffCount0 + kOffCountLabel0);
    PlaceEditLine(GetDlgItem(window, item.id), CentredLabelTextTop(label));
  }
}

}  // namespace

void MainWindow::OnCreate() {
  taskbarCreated_ = RegisterWindowMessageW(L"TaskbarCreated");
  CreateFonts();
  CreateControls();
  queue_.Create([this] { DrainUpdates(); });
  placements_.Create([this] { DrainPlacements(); });
  // Creation sequence: the panel captions, the gateway list, the settings.
  for (ProbeTarget target : kProbeTargets) {
    SetControlText(PanelItem(target, kOffGroup), TextsOf(target).baseCaption);
  }
  FillLists();
  // The notice waits until the window shows; the terminal edition refuses in these words.
  settingsProblem_ = store_.ReadProblem();
  if (!settingsProblem_.empty()) PostMessageW(window_, kMsgSettingsProblem, 0, 0);
  LoadSettings();
  SetTimer(window_, kIdTimerLogBoxes, kLogFlushMs, nullptr);
  AddReportMenuItem(window_);
  AddGraphMenuItem(window_);
}

void MainWindow::CreateFonts() {
  std::wstring face = Wide("宋体");
  // Heights are cell heights: SimSun's cell equals its character height, and a substitute
  // font with more leading (as under Wine) then still fits the boxes drawn for SimSun.
  auto make = [&](int height) {
    return CreateFontW(Scale(height), 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, GB2312_CHARSET,
                       OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                       DEFAULT_PITCH | FF_DONTCARE, face.c_str());
  };
  font_ = make(14);
  bigFont_ = make(19);
}

void MainWindow::CreateControls() {
  for (const ControlSpec& item : MainWindowControls()) CreateControl(item);
  ArrangeZOrder();
  AlignCountBoxes(window_);
}

HWND MainWindow::CreateControl(const ControlSpec& item) {
  RECT place{Scale(item.x), Scale(item.y), Scale(item.x + item.width), Scale(item.y + item.height)};
  if (item.kind == ControlKind::LogBox) {
    LogBox& box = logs_[item.id == kIdEditWgLog ? 0 : 1];
    box.Create(window_, item.id, place, font_);
    return box.hwnd();
  }
  WindowKind kind = KindOf(item.kind);
  int height = place.bottom - place.top;
  bool combo = item.kind == ControlKind::AddressCombo || item.kind == ControlKind::ChoiceCombo;
  if (combo) height += Scale(kComboListHeight);
  DWORD style =
      WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | kind.style | (item.disabled ? WS_DISABLED : 0);
  HWND control = CreateWindowExW(kind.exStyle, kind.className, Wide(item.text).c_str(), style,
                                 place.left, place.top, place.right - place.left, height, window_,
                                 reinterpret_cast<HMENU>(static_cast<INT_PTR>(item.id)),
                                 GetModuleHandleW(nullptr), nullptr);
  if (!control) return nullptr;
  HFONT font = item.kind == ControlKind::AnalysisBox ? bigFont_ : font_;
  SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  if (kind.className == std::wstring_view(L"EDIT")) {
    // The default margins of a CJK font leave no room for "500" in a 36-pixel box.
    SendMessageW(control, EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, MAKELONG(1, 1));
  }
  if (item.kind == ControlKind::IntegerEntry || item.kind == ControlKind::CentredIntegerEntry) {
    MakeIntegerEntry(control);
  }
  return control;
}

// Labels and check boxes reach under the controls that continue their sentences, so they lie
// below every other control, and the group boxes below them; with WS_CLIPSIBLINGS none paints over
// a control above it.
void MainWindow::ArrangeZOrder() {
  // Each move to the bottom goes below the one before; in reverse creation order an earlier
  // label (whose blanks reach under a later one) ends up below the later one.
  const auto& controls = MainWindowControls();
  for (ControlKind lower : {ControlKind::Label, ControlKind::CheckBox, ControlKind::Group}) {
    for (auto it = controls.rbegin(); it != controls.rend(); ++it) {
      const ControlSpec& item = *it;
      if (item.kind != lower) continue;
      SetWindowPos(Item(item.id), HWND_BOTTOM, 0, 0, 0, 0,
                   SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    }
  }
}

void MainWindow::FillLists() {
  HWND gateway = Item(kIdComboGateway);
  SendMessageW(gateway, CB_RESETCONTENT, 0, 0);
  // "[" + adapter description + "]" + gateway address, one per adapter, in the system's order.
  for (const std::string& item : GatewayCandidateItems(ScanAdapters(), ScanIpv6Gateways())) {
    SendMessageW(gateway, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(Wide(item).c_str()));
  }
  HWND outer = Item(kIdComboOuter);
  for (std::string_view host : kDefaultOuterHosts) {
    SendMessageW(outer, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(Wide(host).c_str()));
  }
  for (ProbeTarget target : kProbeTargets) {
    for (int offset : {kOffComboPing, kOffComboTimeout}) {
      HWND combo = PanelItem(target, offset);
      for (const wchar_t* item : {L"0", L"1", L"2", L"3"}) {
        SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item));
      }
    }
  }
}

}  // namespace qv::app
