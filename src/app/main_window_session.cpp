// Start and stop of a session from the main window, and the session's view: updates from
// the workers come through the UI queue and are applied here, whole and in order.
#include "app/float_window.h"
#include "app/help_window.h"
#include "app/main_window.h"
#include "app/record_list_window.h"
#include "app/win/pumped_wait.h"
#include "app/win/win_text.h"
#include "app/window_contract.h"
#include "core/target_check.h"
#include "platform/icmp.h"
#include "util/text_ops.h"

namespace qv::app {
namespace {

constexpr int kRecordButtons[] = {kOffBtnPing, kOffBtnTimeout};
constexpr int kRecordChecks[] = {kOffCheckPing, kOffCheckTimeout};

constexpr std::string_view kLoggingFailedNotice =
    "写日志文件失败（磁盘已满，或无法建立日志文件夹），本次测试的日志文件从此缺少记录。\r\n\r\n"
    "测试照常进行，窗口中的结果不受影响。";

// Asked once per run: what the system's ICMPv6 service can do does not change while the
// program runs (under Wine it has none at all).
std::string Ipv6ProblemOnce() {
  static const std::string problem = Icmp6UnavailableReason();
  return problem;
}

// The first target that cannot be probed here, as the message that says why; empty when
// both can be.
std::string UnprobeableTargetText(const SessionSettings& settings) {
  for (const std::string& address : {TrimText(settings.gatewayAddress), settings.outerAddress}) {
    const TargetProblem problem = CheckTarget(address, settings.family, Ipv6ProblemOnce);
    if (problem != TargetProblem::None) return TargetProblemText(problem, TrimText(address));
  }
  return {};
}

int RecordButtonOffset(EpisodeKind kind) {
  return kind == EpisodeKind::HighPing ? kOffBtnPing : kOffBtnTimeout;
}

}  // namespace

SessionSettings MainWindow::ReadSessionSettings() const {
  SessionSettings settings;
  settings.gatewayAddress = ControlText(Item(kIdComboGateway));
  settings.outerAddress = ControlText(Item(kIdComboOuter));
  settings.logging = IsChecked(kIdCheckLog);
  settings.packetSizeText = {ControlText(Item(kIdEditGatewaySize)),
                             ControlText(Item(kIdEditOuterSize))};
  for (ProbeTarget target : kProbeTargets) {
    int t = static_cast<int>(Index(target));
    RecordingRules& rules = settings.rules[Index(target)];
    rules.recordHighPing = IsChecked(PanelId(t, kOffCheckPing));
    rules.recordTimeout = IsChecked(PanelId(t, kOffCheckTimeout));
    rules.thresholdMs = ThresholdFromText(ControlText(PanelItem(target, kOffEditThreshold)));
    auto ignore = [&](int offset) {
      LRESULT index = SendMessageW(PanelItem(target, offset), CB_GETCURSEL, 0, 0);
      return index < 0 ? 0 : static_cast<int32_t>(index);
    };
    rules.highPingIgnore = ignore(kOffComboPing);
    rules.timeoutIgnore = ignore(kOffComboTimeout);
  }
  return settings;
}

// A start refused for an empty gateway address changes nothing: the address is checked
// before any control or any session state is touched.
void MainWindow::StartSession() {
  SessionSettings settings = ReadSessionSettings();
  if (TrimText(settings.gatewayAddress).empty()) {
    ShowMessage(kEmptyGatewayMessage, 0, "温馨提示：");
    return;
  }
  // Read at each start, like the alert keys; an address this system cannot probe is refused
  // here, before anything changes, rather than counted as a loss every second.
  settings.family = FamilyFromText(TrimText(store_.ReadSetting(kFamilySettingKey, "")));
  if (const std::string refusal = UnprobeableTargetText(settings); !refusal.empty()) {
    ShowMessage(refusal, 0, "温馨提示：");
    return;
  }
  for (ProbeTarget target : kProbeTargets) {
    for (int offset : kRecordButtons) EnableWindow(PanelItem(target, offset), FALSE);
  }
  Enable(kIdCheckLog, false);
  Enable(kIdEditGatewaySize, false);
  Enable(kIdEditOuterSize, false);
  StartLine(settings);
  StartRouteWatch(settings);
  ipv6NoticeGiven_ = false;
  loggingFailureTold_ = false;
  // The session clears the panels and log boxes (ClearTarget), writes the start lines and
  // starts the workers.
  if (session_->Start(settings) != StartResult::Started) {
    routeWatch_.reset();
    UnlockAfterSession();
    ShowMessage(kEmptyGatewayMessage, 0, "温馨提示：");
    return;
  }
  if (routeWatch_) routeWatch_->Start(settings.outerAddress, session_->logDirectory());
  sessionAddresses_ = {TrimText(settings.gatewayAddress), settings.outerAddress};
  LockForSession(settings.logging);
  tray_.Show(window_, iconSmall_);
}

void MainWindow::LockForSession(bool logging) {
  for (ProbeTarget target : kProbeTargets) {
    for (int offset : kRecordChecks) {
      int id = PanelId(static_cast<int>(Index(target)), offset);
      // A checked box stays as it is for the session; with logging on every box does, since
      // the record files were opened (or not) at the start.
      Enable(id, !(logging || IsChecked(id)));
    }
  }
  Enable(kIdComboGateway, false);
  Enable(kIdComboOuter, false);
  Enable(kIdBtnStart, false);
  Enable(kIdBtnStop, true);
  Enable(kIdBtnWindow, true);
}

void MainWindow::UnlockAfterSession() {
  for (int id : {kIdComboGateway, kIdComboOuter, kIdBtnStart, kIdCheckLog, kIdEditGatewaySize,
                 kIdEditOuterSize}) {
    Enable(id, true);
  }
  for (ProbeTarget target : kProbeTargets) {
    for (int offset : kRecordChecks) EnableWindow(PanelItem(target, offset), TRUE);
  }
}

void MainWindow::StopSession() {
  if (stopping_ || !session_->IsRunning()) return;
  stopping_ = true;
  Enable(kIdBtnStop, false);
  Enable(kIdBtnWindow, false);
  session_->RequestStop();
  if (FloatWindowExists()) CloseFloatWindow();
  // The window stays responsive while a worker finishes its probe (at most its time-out).
  HANDLE ended = reinterpret_cast<HANDLE>(session_->WorkersEndedEvent().native());
  while (!session_->WorkersEnded()) PumpedWait(1000, 0, ended);
  DrainUpdates();  // every probe line before the stop lines
  StopRouteWatch();  // its last lines before the session's files close
  session_->FinishStop();
  for (LogBox& box : logs_) box.Flush();
  UnlockAfterSession();
  tray_.Remove();
  // Minimised to the icon while the stop waited: without the icon only the task bar can lead
  // back to the window, so it goes there.
  if (window_ && !IsWindowVisible(window_) && !closeAfterStop_) {
    ShowWindow(window_, SW_SHOWMINNOACTIVE);
  }
  stopping_ = false;
  if (closeAfterStop_ && window_) {
    DestroyWindow(window_);
  } else if (loggingNoticeDue_) {
    ShowLoggingFailed();
  }
}

void MainWindow::DrainUpdates() {
  queue_.Drain(session_->generation(), [this](ProbeUpdate& update) { ApplyUpdate(update); });
}

void MainWindow::ApplyUpdate(ProbeUpdate& update) {
  ProbeTarget target = update.target;
  int bucket = static_cast<int>(update.bucket) - 1;
  if (bucket >= 0 && bucket < 8) {
    SetControlText(PanelItem(target, kOffCount0 + bucket), update.bucketCount);
  }
  if (FloatWindowExists()) SetFloatLabel(target, update.floatLabel, update.colour);
  SetControlText(PanelItem(target, kOffAnalysis), update.analysis);
  SetControlText(PanelItem(target, kOffGroup), update.caption);
  logs_[Index(target)].Append(update.logText);
  for (EpisodeKind kind : kEpisodeKinds) {
    if (update.enableRecordButtons[Index(kind)]) {
      EnableWindow(PanelItem(target, RecordButtonOffset(kind)), TRUE);
    }
  }
  FeedLine(update);
  // A name that resolved to an IPv6 address while this system has no ICMPv6 echo (the start
  // refuses IPv6 addresses themselves): said once per session, so its failures are not
  // silent. Posted, so that the box never opens inside a drain.
  if (!ipv6NoticeGiven_ && update.statusText == "0xffffffff" &&
      update.address.find(':') != std::string::npos) {
    ipv6NoticeGiven_ = true;
    if (window_) PostMessageW(window_, kMsgIpv6Unavailable, 0, 0);
  }
}

void MainWindow::ShowProbe(ProbeUpdate update) {
  if (routeWatch_) routeWatch_->NoteProbe(update);  // at the probe's end, as the watch's clock needs
  queue_.Post(std::move(update));
}

// From the session and from its route watch, each once per session: the user hears it once.
void MainWindow::LoggingFailed() {
  if (loggingFailureTold_.exchange(true)) return;
  if (window_) PostMessageW(window_, kMsgLoggingFailed, 0, 0);
}

// Said once per session, as the terminal edition does, and the session runs on: the box's own
// message loop keeps applying the probes' updates. A stop that is waiting for the workers is
// not held up by it: the notice follows the stop.
void MainWindow::ShowLoggingFailed() {
  if (stopping_) {
    loggingNoticeDue_ = true;
    return;
  }
  loggingNoticeDue_ = false;
  NoticeBox(kLoggingFailedNotice);
}

// The calls from this thread come after whatever the workers queued before them.
void MainWindow::ClearTarget(ProbeTarget target) {
  DrainUpdates();
  for (int bucket = 0; bucket < 8; ++bucket) {
    SetControlText(PanelItem(target, kOffCount0 + bucket), "0");
  }
  SetControlText(PanelItem(target, kOffAnalysis), "");
  logs_[Index(target)].Clear();
  SetControlText(PanelItem(target, kOffGroup), TextsOf(target).baseCaption);
}

void MainWindow::AppendLog(ProbeTarget target, std::string_view text) {
  DrainUpdates();
  logs_[Index(target)].Append(text);
}

void MainWindow::EnableRecordButton(ProbeTarget target, EpisodeKind kind) {
  DrainUpdates();
  EnableWindow(PanelItem(target, RecordButtonOffset(kind)), TRUE);
}

}  // namespace qv::app
