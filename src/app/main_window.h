// The main window: the function area, the two result panels and the log boxes; the settings
// it loads and stores; the start and stop of a session; the notification icon. It is also the
// session's view: workers' updates arrive through a mailbox and are applied here whole.
#pragma once

#include <windows.h>

#include <array>
#include <atomic>
#include <memory>
#include <string>
#include <string_view>

#include "app/line_light_icons.h"
#include "app/main_layout.h"
#include "app/session_route_watch.h"
#include "app/speed_window_runner.h"
#include "app/trace_window.h"
#include "app/win/log_box.h"
#include "app/win/mailbox.h"
#include "app/win/tray_icon.h"
#include "core/live_diagnosis.h"
#include "core/session.h"
#include "core/session_view.h"
#include "core/settings_store.h"
#include "report/line_alerts.h"
#include "report/live_graph.h"

namespace qv::app {

// The workers' probe updates on their way to the main window.
using UiQueue = Mailbox<ProbeUpdate>;

// A placed outage of the route watch on its way to the main window: the line the graph
// window's state shows.
struct PlacementNote {
  uint64_t generation = 0;  // of the session whose watch placed it
  std::string line;
};

class MainWindow final : public SessionView {
 public:
  explicit MainWindow(std::string settingsPath);
  ~MainWindow() override;
  MainWindow(const MainWindow&) = delete;
  MainWindow& operator=(const MainWindow&) = delete;

  // Creates, centres and shows the window; its creation fills and loads the controls.
  bool Create(HINSTANCE instance, int show);
  HWND hwnd() const { return window_; }

  // SessionView: ShowProbe from the workers, the rest from this window's thread.
  void ShowProbe(ProbeUpdate update) override;
  void ClearTarget(ProbeTarget target) override;
  void AppendLog(ProbeTarget target, std::string_view text) override;
  void EnableRecordButton(ProbeTarget target, EpisodeKind kind) override;
  // The stop waits on the session's WorkersEndedEvent while it pumps messages instead.
  void WorkersEnded() override {}
  // Posted to the window's thread, which says it once the stop (if one runs) has ended.
  void LoggingFailed() override;

 private:
  template <typename>
  friend LRESULT CALLBACK OwnedWindowProc(HWND, UINT, WPARAM, LPARAM);
  LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam);

  // Creation (main_window_create.cpp).
  void OnCreate();
  void CreateFonts();
  void CreateControls();
  HWND CreateControl(const ControlSpec& item);
  void FillLists();
  void ArrangeZOrder();

  // Settings and the controls' own events (main_window_settings.cpp).
  void LoadSettings();
  void OnCommand(int id, int code);
  bool OnStoreCommand(int id, int code);
  void OnGatewayChosen(int index);
  void OnRecordCheckClicked(ProbeTarget target, EpisodeKind kind);
  void OnThresholdLostFocus(ProbeTarget target);
  void OnIgnoreChosen(ProbeTarget target, EpisodeKind kind);
  void ShowSettingsProblem() const;
  void ShowLoggingFailed();

  // The session (main_window_session.cpp).
  void StartSession();
  void StopSession();
  SessionSettings ReadSessionSettings() const;
  void LockForSession(bool logging);
  void UnlockAfterSession();
  void DrainUpdates();
  void ApplyUpdate(ProbeUpdate& update);
  // The route watch beside a logged session (main_window_route.cpp).
  void StartRouteWatch(const SessionSettings& settings);
  void StopRouteWatch();
  void DrainPlacements();

  // The line's live picture, the icon's light and the outage balloons (main_window_line.cpp).
  void StartLine(const SessionSettings& settings);
  void FeedLine(const ProbeUpdate& update);
  void OpenGraph();
  std::string LineStateText() const;

  // Tray, minimising and closing (main_window_tray.cpp).
  void OnTrayEvent(LPARAM event);
  void RestoreFromTray();
  void OnSizeChanged(WPARAM kind);
  void OnClose();
  void OnDestroy();
  void OnTimer(UINT_PTR id);
  void OnReportCommand();  // "生成报告…" in the system menu

  HWND Item(int id) const { return GetDlgItem(window_, id); }
  HWND PanelItem(ProbeTarget target, int offset) const;
  bool IsChecked(int id) const;
  void SetChecked(int id, bool checked);
  void Enable(int id, bool on);
  bool Enabled(int id) const;
  int Scale(int pixels) const;

  std::string settingsPath_;
  SettingsStore store_;
  // Why the settings file cannot be read, or empty. Such a file is left as it is: this run
  // reads the defaults, and the platform refuses every write to it.
  std::string settingsProblem_;
  HWND window_ = nullptr;
  HICON iconLarge_ = nullptr;
  HICON iconSmall_ = nullptr;
  HFONT font_ = nullptr;
  HFONT bigFont_ = nullptr;
  UINT dpi_ = 96;
  UINT taskbarCreated_ = 0;
  UiQueue queue_;
  std::array<LogBox, 2> logs_;
  TrayIcon tray_;
  TraceWindow trace_;  // alive for the whole run, whether its window is open or not
  SpeedWindowRunner speedRunner_;
  std::unique_ptr<Session> session_;
  // The route watch of the running session, or null. Made before the workers start and
  // destroyed after they have ended, so their NoteProbe calls always find it alive.
  std::unique_ptr<SessionRouteWatch> routeWatch_;
  Mailbox<PlacementNote> placements_;
  std::string lastPlacement_;  // the last session's latest placed outage, or empty
  // The line as the probes of the last session showed it; kept after its stop.
  LiveGraph graph_;
  std::unique_ptr<LiveDiagnosis> live_;
  OutageAlerts alerts_;
  std::array<int32_t, 2> latestMs_ = {kNoProbe, kNoProbe};
  std::array<int32_t, 2> thresholdsMs_ = {500, 500};
  LineLightIcons lightIcons_;
  bool loading_ = false;
  bool stopping_ = false;
  bool closeAfterStop_ = false;
  bool loggingNoticeDue_ = false;  // logging failed while the stop was waiting
  bool ipv6NoticeGiven_ = false;   // this session said IPv6 is not available here
  std::atomic<bool> loggingFailureTold_{false};  // this session's logging failure was said
  // The addresses the last session probed, for its report.
  std::array<std::string, 2> sessionAddresses_;
};

}  // namespace qv::app
