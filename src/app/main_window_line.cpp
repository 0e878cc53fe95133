// The line as the probes show it, beside the panels: the live graph's model, the live
// diagnosis, the notification icon's light and the outage balloons. Everything here runs on
// the window's thread, per applied update, in constant time; the graph window only reads.
#include "app/graph_window.h"
#include "app/main_window.h"
#include "core/diagnosis_text.h"
#include "core/flow_line.h"

namespace qv::app {

void MainWindow::StartLine(const SessionSettings& settings) {
  for (ProbeTarget target : kProbeTargets) {
    thresholdsMs_[Index(target)] = settings.rules[Index(target)].thresholdMs;
  }
  DiagnosisOptions options;
  options.thresholdMs = thresholdsMs_;
  live_ = std::make_unique<LiveDiagnosis>(options);
  graph_.Clear();
  // The keys are read at each start, so a change to the file counts from the next session.
  alerts_ = OutageAlerts(ReadAlertSettings(store_));
  latestMs_ = {kNoProbe, kNoProbe};
  tray_.SetIcon(iconSmall_);
}

void MainWindow::FeedLine(const ProbeUpdate& update) {
  const int64_t second = StampSeconds(update.timeText);
  if (second < 0) return;
  graph_.Add(update.target, second, update.latencyMs);
  if (live_) {
    live_->Add(update.target, update.timeText, update.latencyMs);
    if (graph_.OpenOutage()) graph_.SetOpenOutageVerdict(live_->Now().verdict);
  }
  latestMs_[Index(update.target)] = update.latencyMs;
  tray_.SetIcon(lightIcons_.Of(LightOf(latestMs_, thresholdsMs_), iconSmall_));
  if (const std::optional<OutageNotice> notice = alerts_.Update(graph_, second * 1000)) {
    tray_.ShowBalloon("Quorvane", OutageText(notice->durationMs, notice->verdict, notice->ended));
  }
}

void MainWindow::OpenGraph() {
  OpenGraphWindow(GraphSource{&graph_, [this] { return LineStateText(); }});
}

std::string MainWindow::LineStateText() const {
  if (!live_) return "尚未开始测试：开始后这里显示线路的状况";
  const LineNow now = live_->Now();
  std::string text = LineNowText(now);
  // The route watch places an outage when it has ended; the line under the verdict says
  // where the latest one started, in the words of the terminal's final report.
  if (now.outerDown && routeWatch_) {
    text += "\r\n哪一跳: 本次中断结束后判断";
  } else if (!lastPlacement_.empty()) {
    text += "\r\n哪一跳: " + lastPlacement_;
  }
  return text;
}

}  // namespace qv::app
