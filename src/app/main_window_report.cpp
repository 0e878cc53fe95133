// The main window's "生成报告…" system-menu item.
#include "app/main_window.h"
#include "app/report_menu.h"
#include "platform/fs.h"

namespace qv::app {

void MainWindow::OnReportCommand() {
  // The thresholds and settings are read inside the callback, from the panels' current text
  // through ReadSessionSettings, not from the running session.
  RunReportCommand(window_, [this] {
    const SessionSettings settings = ReadSessionSettings();
    const std::array<int32_t, 2> thresholds = {
        settings.rules[Index(ProbeTarget::Gateway)].thresholdMs,
        settings.rules[Index(ProbeTarget::Outer)].thresholdMs};
    // sessionAddresses_ is set only after a successful start, so it names the last session that
    // did start until another start succeeds.
    const LastSession last{session_->logDirectory(), sessionAddresses_, session_->IsRunning()};
    return ReportRequest{ProgramDirectory(), last, thresholds};
  });
}

}  // namespace qv::app
