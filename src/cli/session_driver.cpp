#include "cli/session_driver.h"

#include <optional>
#include <utility>

#include "cli/session_end.h"
#include "cli/stop_signals.h"

namespace qv::cli {
namespace {

// The route watch beside the outputs' listeners, shown by the front end and counted in the
// metrics outputs while it runs.
void AddRouteWatch(std::optional<RouteWatchOutput>& route, SessionFront& front,
                   const SessionSettings& settings, FleetOutputs& outputs,
                   std::vector<ProbeListener*>& listeners) {
  // Names resolve for the watch as for the session's probes.
  listeners.push_back(&route.emplace(front.RouteEvents(), SystemWatchServices(settings.family)));
  front.ShowRoute(*route);
  outputs.book().AddMetrics([&route] { return RouteMetricsText(route->Figures()); });
}

void StopRouteWatch(RouteWatchOutput& route, FleetOutputs& outputs) {
  route.Stop();  // its last lines and events come before the stop's
  // The metrics outputs outlive the watch: they keep its last figures.
  outputs.book().AddMetrics([text = RouteMetricsText(route.Figures())] { return text; });
}

}  // namespace

int DriveSession(SessionFront& front, const SessionSettings& settings,
                 const SessionServices& services, FleetOutputs& outputs, bool watchRoute,
                 OutputChannel& out, OutputChannel& errors) {
  std::vector<ProbeListener*> listeners = outputs.Listeners();
  std::optional<RouteWatchOutput> route;
  if (watchRoute) AddRouteWatch(route, front, settings, outputs, listeners);
  ProbeFeed feed(front.view(), std::move(listeners));
  Session session(feed, services);
  front.OnOutputLost([&session] { session.RequestStop(); });
  // Before the workers start, so that they inherit the blocked signals; held to the end, so
  // that a second signal cannot cut off the stop lines and a stop also ends a wait for a
  // reader that takes nothing.
  const StopSignals signals(StopSessionAndOutput(session, out, errors));
  session.Start(settings);
  front.Started(session);
  if (route) route->Start(settings.outerAddress, session.logDirectory());
  front.RunUntilWorkersEnded();
  if (route) StopRouteWatch(*route, outputs);
  session.FinishStop();
  const std::vector<StopClosedEpisode> closed = outputs.Finish(session);
  const bool ended = front.Ended(session, closed, route ? &*route : nullptr);
  return FinishSessionOutput(out, errors, front.loggingHasFailed() || (route && route->logFailed()),
                             !ended);
}

}  // namespace qv::cli
