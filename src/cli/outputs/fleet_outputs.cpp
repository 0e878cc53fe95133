/*
 * Builds the metrics outputs around one FiguresBook that all of them read. Open starts the file
 * writer and the server the options ask for. FeedDiagnosis, when used, must come before Listeners
 * for the diagnosis to be in the list, and Finish runs after the session's stop.
 */
#include "cli/outputs/fleet_outputs.h"

namespace qv::cli {

std::string FleetOutputs::Open(const FleetOptions& options) {
  if (!options.metricsFile.empty()) {
    file_ = std::make_unique<MetricsFileWriter>(options.metricsFile, book_);
    // Writing once at opening reports a path that cannot be written now, before the server is
    // started.
    if (!file_->WriteNow()) return "cannot write the metrics file " + options.metricsFile;
  }
  if (options.metricsListen) {
    server_ = std::make_unique<MetricsServer>(book_);
    if (std::string problem = server_->Start(*options.metricsListen); !problem.empty()) {
      return problem;
    }
  }
  return {};
}

void FleetOutputs::FeedDiagnosis(LiveDiagnosis& diagnosis) {
  diagnosis_.emplace(diagnosis, book_);
  book_.ExpectDiagnosis();
}

std::vector<ProbeListener*> FleetOutputs::Listeners() {
  // The book comes first, so its figures are updated before the other listeners read them.
  std::vector<ProbeListener*> listeners = {&book_};
  // Before the file, so that the file written after a probe holds what it changed.
  if (diagnosis_) listeners.push_back(&*diagnosis_);
  if (file_) listeners.push_back(file_.get());
  return listeners;
}

std::vector<StopClosedEpisode> FleetOutputs::Finish(Session& session) {
  std::vector<StopClosedEpisode> closed;
  const FiguresSnapshot figures = book_.Snapshot();
  for (ProbeTarget target : kProbeTargets) {
    for (EpisodeKind kind : kEpisodeKinds) {
      if (!figures[Index(target)].episodeOpen[Index(kind)]) continue;
      const std::vector<FluctuationEpisode> episodes = session.Episodes(target, kind);
      // Only kinds the figures still show open are looked at; if the session's last episode of
      // that kind is now closed, the stop closed it, and the book closes it too so the final
      // figures agree.
      if (episodes.empty() || !episodes.back().IsClosed()) continue;
      book_.CloseAtStop(target, kind);
      closed.push_back({target, {kind, episodes.back()}});
    }
  }
  if (file_) file_->WriteNow();
  return closed;
}

}  // namespace qv::cli
