// The route watch beside a logged session, as the terminal edition runs it (on unless
// "route_watch=0" in the settings file, read at each start and never written): made before
// the probe workers start, stopped once they have ended and before the session's stop lines
// and files. Its placed outages reach this thread through their own mailbox and end in the
// graph window's state line.
#include "app/main_window.h"
#include "core/route_watch_setting.h"

namespace qv::app {

void MainWindow::StartRouteWatch(const SessionSettings& settings) {
  lastPlacement_.clear();
  if (!settings.logging || !ReadRouteWatchSetting(store_)) return;
  RouteWatchCallbacks callbacks;
  // The watch lives within its session: the generation at the post is its session's.
  callbacks.placed = [this](std::string line) {
    placements_.Post(PlacementNote{session_->generation(), std::move(line)});
  };
  callbacks.logFailed = [this] { LoggingFailed(); };
  // Names resolve in the session's family, as its probes resolve them.
  routeWatch_ = std::make_unique<SessionRouteWatch>(std::move(callbacks),
                                                    SystemWatchServices(settings.family));
}

void MainWindow::StopRouteWatch() {
  if (!routeWatch_) return;
  routeWatch_->Stop();
  routeWatch_.reset();
  DrainPlacements();
}

void MainWindow::DrainPlacements() {
  placements_.Drain(session_->generation(),
                    [this](PlacementNote& note) { lastPlacement_ = std::move(note.line); });
}

}  // namespace qv::app
