#include "app/session_route_watch.h"

#include "core/probe_target.h"

namespace qv::app {
namespace {

constexpr uint32_t kOuterProbeWaitMs = 5000;  // the probe worker's wait for each reply

}  // namespace

SessionRouteWatch::SessionRouteWatch(RouteWatchCallbacks callbacks, RouteWatchServices services)
    : callbacks_(std::move(callbacks)), watch_(*this, std::move(services)) {}

SessionRouteWatch::~SessionRouteWatch() { Stop(); }

void SessionRouteWatch::Start(const std::string& outerHost, const std::string& logDirectory) {
  // A logged session whose directory could not be made has no folder to write in: the watch
  // still places its outages for the graph window, and the session says the logging failed.
  if (!logDirectory.empty()) {
    bool opened = false;
    {
      std::lock_guard guard(mutex_);
      opened = log_.Open(JoinPath(logDirectory, TargetFolderName(ProbeTarget::Outer)));
    }
    if (!opened) NoteFailure();
  }
  watch_.Start(outerHost);
}

void SessionRouteWatch::NoteProbe(const ProbeUpdate& update) {
  if (update.target == ProbeTarget::Outer) watch_.NoteOuterProbe(update.latencyMs, kOuterProbeWaitMs);
}

void SessionRouteWatch::Stop() {
  watch_.Stop();
  std::lock_guard guard(mutex_);
  log_.Close();
}

void SessionRouteWatch::OnRouteEvent(const RouteEvent& event) {
  bool failed = false;
  {
    std::lock_guard guard(mutex_);
    log_.Write(event);
    failed = log_.failed();
  }
  if (failed) NoteFailure();
  if (event.kind == RouteEventKind::Placed && callbacks_.placed) {
    callbacks_.placed(OutagePlacementLine(event.outage));
  }
}

void SessionRouteWatch::OnRouteUnavailable(std::string_view text) {
  bool failed = false;
  {
    std::lock_guard guard(mutex_);
    log_.WriteNote(text);
    failed = log_.failed();
  }
  if (failed) NoteFailure();
  if (callbacks_.placed) callbacks_.placed(std::string(text));
}

void SessionRouteWatch::NoteFailure() {
  {
    std::lock_guard guard(mutex_);
    if (failureTold_) return;
    failureTold_ = true;
  }
  if (callbacks_.logFailed) callbacks_.logFailed();
}

}  // namespace qv::app
