/*
 * Writes a session to standard output as a JSON event stream. JsonFront is the front the session
 * driver calls: the start event once started, route-watch lines queued on the view, and at the end
 * the episodes the stop closed, the stop event and, with report options, a report event.
 * RunJsonSession builds the front and returns DriveSession's exit code.
 */
#include "cli/json_session.h"

#include <optional>

#include "cli/outputs/json_events.h"
#include "cli/outputs/session_report.h"
#include "cli/session_driver.h"
#include "core/json_text.h"
#include "platform/time_format.h"
#include "util/text_ops.h"

namespace qv::cli {
namespace {

// {"event":"report","path":...} or {"event":"report","path":null,"error":...}
std::string ReportEventLine(const StopReport& report) {
  // A written report gives its path; otherwise the path is a raw, unquoted JSON null followed by
  // the problem text.
  JsonObject line;
  line.Text("event", "report");
  if (report.written) return line.Text("path", report.path).Close();
  return line.Raw("path", "null").Text("error", report.problem).Close();
}

// The event stream as a session's front end: the start event once the session has started,
// the route watch's events among the probes' and at the end the episodes that the stop
// closed, the stop event and the report's.
class JsonFront : public SessionFront {
 public:
  JsonFront(OutputChannel& out, const SessionSettings& settings, FleetOutputs& outputs,
            LiveDiagnosis* diagnosis, const DiagnosisOptions* report)
      : view_(out),
        settings_(settings),
        outputs_(outputs),
        diagnosis_(diagnosis),
        report_(report) {}

  SessionView& view() override { return view_; }
  void OnOutputLost(std::function<void()> onLost) override {
    view_.OnOutputLost(std::move(onLost));
  }
  std::function<void(std::string)> RouteEvents() override {
    // The callback captures this front, so it must not be called after the front is gone.
    return [this](std::string line) { view_.Queue(std::move(line)); };
  }
  void Started(Session& session) override {
    // The start event carries the gateway address trimmed and the outer address as stored.
    view_.Begin(StartEventLine({FormatTime(),
                                {TrimText(settings_.gatewayAddress), settings_.outerAddress},
                                session.logDirectory(),
                                settings_.rules}));
  }
  void RunUntilWorkersEnded() override { view_.RunUntilWorkersEnded(); }
  bool Ended(Session& session, const std::vector<StopClosedEpisode>& closed,
             const RouteWatchOutput*) override {
    // Each episode the stop closed gets its close line, with the last argument true, before the
    // stop event.
    for (const StopClosedEpisode& stopped : closed) {
      view_.Write(EpisodeCloseLine(stopped.target, stopped.closed, true));
    }
    const std::optional<SessionDiagnosis> finished =
        diagnosis_ != nullptr ? std::optional(diagnosis_->Finish()) : std::nullopt;
    view_.Write(
        StopEventLine(FormatTime(), outputs_.book().Snapshot(), finished ? &*finished : nullptr));
    // Without report options this returns true; with them it returns whether the report was
    // written, after its event line is out.
    if (report_ == nullptr) return true;
    const StopReport stopReport = WriteReportAtStop(
        session.logDirectory(), *report_, {settings_.gatewayAddress, settings_.outerAddress});
    view_.Write(ReportEventLine(stopReport));
    return stopReport.written;
  }
  bool loggingHasFailed() override { return view_.loggingHasFailed(); }

 private:
  JsonView view_;
  // All borrowed: settings and outputs must outlive the front, and a null diagnosis or report
  // pointer leaves that part out.
  const SessionSettings& settings_;
  FleetOutputs& outputs_;
  LiveDiagnosis* diagnosis_;
  const DiagnosisOptions* report_;
};

}  // namespace

int RunJsonSession(const SessionSettings& settings, const SessionServices& services,
                   FleetOutputs& outputs, OutputChannel& out, OutputChannel& errors,
                   LiveDiagnosis* diagnosis, const DiagnosisOptions* report,
                   bool watchRoute) {
  JsonFront front(out, settings, outputs, diagnosis, report);
  return DriveSession(front, settings, services, outputs, watchRoute, out, errors);
}

}  // namespace qv::cli
