// The main window's settings: the load at creation and the store rule of every control.
#include "app/float_window.h"
#include "app/help_window.h"
#include "app/main_window.h"
#include "app/record_list_window.h"
#include "app/settings_notice.h"
#include "app/win/win_text.h"
#include "app/window_contract.h"
#include "util/bracket_label.h"
#include "util/conversions.h"

namespace qv::app {
namespace {

// The panel control found by FindRecordControl; only target is set by the lookup, since the caller
// already knows which offset, and so which kind, it asked about.
struct RecordCheck {
  ProbeTarget target;
  EpisodeKind kind;
};

// The record check box, threshold box or ignore combo behind a control ID, if it is one.
bool FindRecordControl(int id, int offset, RecordCheck& found) {
  // Each panel's IDs are its base ID plus a fixed offset, so a control matches when its distance
  // from a panel's base equals offset; any other ID returns false and leaves found unchanged.
  for (ProbeTarget target : kProbeTargets) {
    int base = PanelId(static_cast<int>(Index(target)), 0);
    if (id - base == offset) {
      found.target = target;
      return true;
    }
  }
  return false;
}

int CheckOffset(EpisodeKind kind) {
  return kind == EpisodeKind::HighPing ? kOffCheckPing : kOffCheckTimeout;
}
int ComboOffset(EpisodeKind kind) {
  return kind == EpisodeKind::HighPing ? kOffComboPing : kOffComboTimeout;
}

// Reads the list item's own text at index, converted with Gbk; a negative index or a failed length
// query (CB_ERR) falls back to the edit part's text.
std::string ComboItemText(HWND combo, int index) {
  LRESULT length = SendMessageW(combo, CB_GETLBTEXTLEN, index, 0);
  if (index < 0 || length == CB_ERR) return ControlText(combo);
  // One extra character holds the terminating null that CB_GETLBTEXT writes; the string is then
  // cut back to the item's length.
  std::wstring text(static_cast<size_t>(length) + 1, L'\0');
  SendMessageW(combo, CB_GETLBTEXT, index, reinterpret_cast<LPARAM>(text.data()));
  text.resize(static_cast<size_t>(length));
  return Gbk(text);
}

}  // namespace

void MainWindow::LoadSettings() {
  MainSettings settings = LoadMainSettings(store_);  // also stores the six keys a load writes
  // While loading_ is set, OnStoreCommand ignores the notifications these controls raise as they
  // are filled, so the load does not write each key back through them.
  loading_ = true;
  SetControlText(Item(kIdComboGateway), settings.gatewayAddress);
  HWND outer = Item(kIdComboOuter);
  // CB_FINDSTRINGEXACT ignores case, so a found item is selected only if its text matches exactly;
  // otherwise the address goes into the edit part as stored.
  LRESULT found = SendMessageW(outer, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                               reinterpret_cast<LPARAM>(Wide(settings.outerAddress).c_str()));
  if (found != CB_ERR && ComboItemText(outer, static_cast<int>(found)) == settings.outerAddress) {
    SendMessageW(outer, CB_SETCURSEL, found, 0);
  } else {
    SetControlText(outer, settings.outerAddress);
  }
  for (ProbeTarget target : kProbeTargets) {
    size_t t = Index(target);
    SetControlText(PanelItem(target, kOffEditThreshold), settings.thresholdText[t]);
    auto select = [](HWND combo, int32_t index) {
      // Stored ignore counts are clamped to -1..3 before selecting: 7 selects item 3 and -5 clears
      // the selection, which OnIgnoreChosen then passes to the session as 0.
      SendMessageW(combo, CB_SETCURSEL, index < -1 ? -1 : (index > 3 ? 3 : index), 0);
    };
    select(PanelItem(target, kOffComboPing), settings.highPingIgnore[t]);
    select(PanelItem(target, kOffComboTimeout), settings.timeoutIgnore[t]);
    SetChecked(PanelId(static_cast<int>(t), kOffCheckPing), settings.recordHighPing[t]);
    // Run as if the box had been clicked, so a loaded checked box locks its threshold and ignore
    // controls and tells the session; it also writes the record key back.
    OnRecordCheckClicked(target, EpisodeKind::HighPing);
    SetChecked(PanelId(static_cast<int>(t), kOffCheckTimeout), settings.recordTimeout[t]);
    OnRecordCheckClicked(target, EpisodeKind::Timeout);
    // The session gets the loaded threshold directly, as the focus-loss handler that passes it on
    // otherwise does not run during a load; the box keeps its text as loaded.
    session_->SetThreshold(target, ThresholdFromText(settings.thresholdText[t]));
    OnIgnoreChosen(target, EpisodeKind::HighPing);
    OnIgnoreChosen(target, EpisodeKind::Timeout);
  }
  SetChecked(kIdCheckLog, settings.logging);
  loading_ = false;
  // Setting a size box's text stores it back through the box's own change event.
  SetControlText(Item(kIdEditGatewaySize), std::to_string(settings.packetSize[0]));
  SetControlText(Item(kIdEditOuterSize), std::to_string(settings.packetSize[1]));
}

void MainWindow::ShowSettingsProblem() const {
  NoticeBox(SettingsProblemNotice(store_.path(), settingsProblem_));
}

bool MainWindow::OnStoreCommand(int id, int code) {
  // During LoadSettings every notification counts as handled and nothing is stored.
  if (loading_) return true;
  RecordCheck which{};
  if (id == kIdComboGateway) {
    if (code == CBN_EDITCHANGE) store_.WriteSetting("gway_ip", ControlText(Item(id)));
    // The combo writes the chosen item into its edit part after this notification; the
    // address is cut out of it once that is done.
    if (code == CBN_SELCHANGE) {
      int index = static_cast<int>(SendMessageW(Item(id), CB_GETCURSEL, 0, 0));
      PostMessageW(window_, kMsgGatewayChosen, static_cast<WPARAM>(index), 0);
    }
  } else if (id == kIdComboOuter) {
    if (code == CBN_EDITCHANGE) store_.WriteSetting("outer_ip", ControlText(Item(id)));
    if (code == CBN_SELCHANGE) {
      int index = static_cast<int>(SendMessageW(Item(id), CB_GETCURSEL, 0, 0));
      // The outer address is stored as the item's text in full, without the bracket split that the
      // gateway's choice goes through.
      store_.WriteSetting("outer_ip", ComboItemText(Item(id), index));
    }
  } else if (id == kIdEditGatewaySize || id == kIdEditOuterSize) {
    if (code == EN_CHANGE) {
      ProbeTarget target = id == kIdEditGatewaySize ? ProbeTarget::Gateway : ProbeTarget::Outer;
      store_.WriteSetting(SettingKey(target, TargetSetting::PacketSize), ControlText(Item(id)));
    }
  } else if (id == kIdCheckLog) {
    if (code == BN_CLICKED) store_.WriteSetting(kLogSettingKey, IsChecked(id) ? "1" : "0");
  } else if (FindRecordControl(id, kOffEditThreshold, which)) {
    // The threshold is stored and passed to the session only when the box loses focus, not on each
    // keystroke.
    if (code == EN_KILLFOCUS) OnThresholdLostFocus(which.target);
  } else {
    // A record check or ignore combo returns true whatever its notification code, so codes other
    // than the one handled stop here instead of reaching the false return.
    for (EpisodeKind kind : kEpisodeKinds) {
      if (FindRecordControl(id, CheckOffset(kind), which)) {
        if (code == BN_CLICKED) OnRecordCheckClicked(which.target, kind);
        return true;
      }
      if (FindRecordControl(id, ComboOffset(kind), which)) {
        if (code == CBN_SELCHANGE) {
          OnIgnoreChosen(which.target, kind);
          // The combo's index is stored as text, -1 when nothing is selected, while OnIgnoreChosen
          // has already given the session at least 0.
          int index = static_cast<int>(SendMessageW(Item(id), CB_GETCURSEL, 0, 0));
          TargetSetting key = kind == EpisodeKind::HighPing ? TargetSetting::HighPingIgnore
                                                            : TargetSetting::TimeoutIgnore;
          store_.WriteSetting(SettingKey(which.target, key), std::to_string(index));
        }
        return true;
      }
    }
    // False only for an ID that none of the branches recognises; every recognised control returns
    // true even when its code is ignored.
    return false;
  }
  return true;
}

void MainWindow::OnGatewayChosen(int index) {
  HWND combo = Item(kIdComboGateway);
  std::string text = ComboItemText(combo, index);
  // An item holding both brackets is split by SplitBracketLabel and only its address part goes to
  // the edit box and the gway_ip key; any other item is used whole.
  if (text.find('[') != std::string::npos && text.find(']') != std::string::npos) {
    std::string address;
    SplitBracketLabel(text, address);
    text = address;
  }
  SetControlText(combo, text);
  store_.WriteSetting("gway_ip", text);
}

void MainWindow::OnRecordCheckClicked(ProbeTarget target, EpisodeKind kind) {
  int t = static_cast<int>(Index(target));
  int id = PanelId(t, CheckOffset(kind));
  bool checked = IsChecked(id);
  // A rule's threshold and ignore count can change only while its recording is off.
  if (kind == EpisodeKind::HighPing) Enable(PanelId(t, kOffEditThreshold), !checked);
  Enable(PanelId(t, ComboOffset(kind)), !checked);
  session_->SetRecording(target, kind, checked);
  // Clicked during a session, the box locks itself until the stop.
  Enable(id, Enabled(kIdBtnStart));
  store_.WriteSetting(RecordSettingKey(target, kind), checked ? "1" : "0");
}

void MainWindow::OnThresholdLostFocus(ProbeTarget target) {
  HWND box = PanelItem(target, kOffEditThreshold);
  // A value of zero or less is replaced by 500 in the box itself, so the stored key and the
  // session read the same repaired text: "-20" becomes "500".
  if (TextToInt(ControlText(box)) <= 0) SetControlText(box, "500");
  std::string text = ControlText(box);
  store_.WriteSetting(SettingKey(target, TargetSetting::Threshold), text);
  session_->SetThreshold(target, ThresholdFromText(text));
}

void MainWindow::OnIgnoreChosen(ProbeTarget target, EpisodeKind kind) {
  int index =
      static_cast<int>(SendMessageW(PanelItem(target, ComboOffset(kind)), CB_GETCURSEL, 0, 0));
  // No selection (-1) counts as ignoring none.
  session_->SetIgnoreCount(target, kind, index < 0 ? 0 : index);
}

void MainWindow::OnCommand(int id, int code) {
  // WM_COMMAND from a menu item carries code 0, so such commands reach the buttons' cases as
  // clicks do.
  if (code == BN_CLICKED || code == 0) {
    switch (id) {
      case kIdBtnStart:
        // Start, stop and the float-window toggle act only while their button is enabled, so their
        // ID does nothing in a state that disables them.
        if (Enabled(kIdBtnStart)) StartSession();
        return;
      case kIdBtnStop:
        if (Enabled(kIdBtnStop)) StopSession();
        return;
      case kIdBtnWindow:
        if (!Enabled(kIdBtnWindow)) return;
        if (FloatWindowExists()) {
          CloseFloatWindow();
        } else {
          OpenFloatWindow();
        }
        return;
      case kIdBtnReadme:
        OpenHelpWindow(window_);
        return;
      case kIdBtnTracert:
        // The trace opens on the outer combo's current text, not on the stored key.
        trace_.Open(window_, ControlText(Item(kIdComboOuter)));
        return;
      case kIdBtnSpeedtest:
        speedRunner_.StartBandwidthTest(window_);
        return;
      default:
        break;
    }
    // Either record button of either panel opens the same record list; the target and kind choose
    // nothing here.
    for (ProbeTarget target : kProbeTargets) {
      int t = static_cast<int>(Index(target));
      if (id == PanelId(t, kOffBtnPing) && Enabled(id)) {
        OpenRecordList(window_, *session_);
        return;
      }
      if (id == PanelId(t, kOffBtnTimeout) && Enabled(id)) {
        OpenRecordList(window_, *session_);
        return;
      }
    }
  }
  // Every command not returned above, clicks on other IDs included, is offered to the store rules;
  // their result is unused here.
  OnStoreCommand(id, code);
}

}  // namespace qv::app
