#include "cli/json_session.h"

#include "cli/json_events.h"
#include "cli/stop_signals.h"
#include "platform/time_format.h"
#include "util/text_ops.h"

namespace qv::cli {

int RunJsonSession(const SessionSettings& settings, const SessionServices& services,
                   FleetOutputs& outputs, std::FILE* out) {
  JsonView view(out);
  ProbeFeed feed(view, outputs.Listeners());
  Session session(feed, services);
  {
    // Before the workers start, so that they inherit the blocked signals.
    const StopSignals signals([&session] { session.RequestStop(); });
    session.Start(settings);
    view.Begin(StartEventLine({FormatTime(),
                               {TrimText(settings.gatewayAddress), settings.outerAddress},
                               session.logDirectory(),
                               settings.rules}));
    view.RunUntilWorkersEnded();
  }
  session.FinishStop();
  for (const StopClosedEpisode& stopped : outputs.Finish(session)) {
    view.Write(EpisodeCloseLine(stopped.target, stopped.closed, true));
  }
  view.Write(StopEventLine(FormatTime(), outputs.book().Snapshot()));
  return 0;
}

}  // namespace qv::cli
