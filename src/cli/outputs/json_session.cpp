#include "cli/outputs/json_session.h"

#include <optional>

#include "cli/outputs/json_events.h"
#include "cli/outputs/route_watch_output.h"
#include "cli/outputs/session_report.h"
#include "cli/session_end.h"
#include "cli/stop_signals.h"
#include "core/json_text.h"
#include "platform/time_format.h"
#include "util/text_ops.h"

namespace qv::cli {
namespace {

// {"event":"report","path":...} or {"event":"report","path":null,"error":...}; `written`
// says which.
std::string ReportEventLine(const std::string& logDirectory, const DiagnosisOptions& options,
                            const SessionSettings& settings, bool& written) {
  JsonObject line;
  line.Text("event", "report");
  written = false;
  if (logDirectory.empty()) {
    return line.Raw("path", "null")
        .Text("error", "没有日志目录，不能生成报告（需要 --log）")
        .Close();
  }
  const ReportResult result = WriteReport(
      logDirectory, "", options, {TrimText(settings.gatewayAddress), settings.outerAddress});
  written = result.status == ReportStatus::Written;
  if (written) return line.Text("path", result.path).Close();
  return line.Raw("path", "null").Text("error", result.message).Close();
}

}  // namespace

int RunJsonSession(const SessionSettings& settings, const SessionServices& services,
                   FleetOutputs& outputs, OutputChannel& out, OutputChannel& errors,
                   LiveDiagnosis* diagnosis, const DiagnosisOptions* report,
                   bool watchRoute) {
  JsonView view(out);
  if (diagnosis != nullptr) outputs.FeedDiagnosis(*diagnosis);
  std::vector<ProbeListener*> listeners = outputs.Listeners();
  std::optional<RouteWatchOutput> route;
  if (watchRoute) {
    // Names resolve for the watch as for the session's probes.
    listeners.push_back(&route.emplace([&view](std::string line) { view.Queue(std::move(line)); },
                                       SystemWatchServices(settings.family)));
    outputs.book().AddMetrics([&route] { return RouteMetricsText(route->Figures()); });
  }
  ProbeFeed feed(view, listeners);
  Session session(feed, services);
  view.OnOutputLost([&session] { session.RequestStop(); });
  // Before the workers start, so that they inherit the blocked signals; held to the end, so
  // that a stop also ends a wait for a reader that takes nothing.
  const StopSignals signals(StopSessionAndOutput(session, out, errors));
  session.Start(settings);
  view.Begin(StartEventLine({FormatTime(),
                             {TrimText(settings.gatewayAddress), settings.outerAddress},
                             session.logDirectory(),
                             settings.rules}));
  if (route) route->Start(settings.outerAddress, session.logDirectory());
  view.RunUntilWorkersEnded();
  if (route) {
    route->Stop();  // its last events come before the stop's
    // The metrics outputs outlive the watch: they keep its last figures.
    outputs.book().AddMetrics([text = RouteMetricsText(route->Figures())] { return text; });
  }
  session.FinishStop();
  for (const StopClosedEpisode& stopped : outputs.Finish(session)) {
    view.Write(EpisodeCloseLine(stopped.target, stopped.closed, true));
  }
  const std::optional<SessionDiagnosis> finished =
      diagnosis != nullptr ? std::optional(diagnosis->Finish()) : std::nullopt;
  view.Write(
      StopEventLine(FormatTime(), outputs.book().Snapshot(), finished ? &*finished : nullptr));
  bool reportWritten = true;
  if (report != nullptr) {
    view.Write(ReportEventLine(session.logDirectory(), *report, settings, reportWritten));
  }
  return FinishSessionOutput(out, errors,
                             view.loggingHasFailed() || (route && route->logFailed()),
                             !reportWritten);
}

}  // namespace qv::cli
